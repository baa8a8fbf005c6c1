#!/usr/bin/env bash
# Writes the user guide page data/文档/Ombra虚拟现实系统使用说明书.mht from tools/user-guide/guide.htm:
# one MIME archive holding the page, quoted-printable (the browser control does not read 8-bit parts),
# its pictures (tools/user-guide/*.png, made by tools/screenshot.sh) put in the page as data addresses.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
python3 - "$here/tools/user-guide/guide.htm" "$here/data/文档/Ombra虚拟现实系统使用说明书.mht" <<'PY'
import base64, os, quopri, re, sys
folder = os.path.dirname(sys.argv[1])
def picture(match):
    data = open(os.path.join(folder, match.group(1).decode()), 'rb').read()
    return b'src="data:image/png;base64,' + base64.b64encode(data) + b'"'
page = open(sys.argv[1], 'rb').read()
page = re.sub(rb'src="([^"/]+\.png)"', picture, page)
page = page.replace(b'\r\n', b'\n').replace(b'\n', b'\r\n')
body = quopri.encodestring(page).replace(b'\r\n', b'\n').replace(b'\n', b'\r\n')
boundary = b'----=_NextPart_Zelvik_Guide'
head = (b'From: <Saved by Zelvik>\r\n'
        b'Subject: Ombra User Guide\r\n'
        b'MIME-Version: 1.0\r\n'
        b'Content-Type: multipart/related;\r\n\ttype="text/html";\r\n\tboundary="' + boundary + b'"\r\n\r\n'
        b'This is a multi-part message in MIME format.\r\n\r\n')
part = (b'--' + boundary + b'\r\n'
        b'Content-Type: text/html;\r\n\tcharset="utf-8"\r\n'
        b'Content-Transfer-Encoding: quoted-printable\r\n'
        b'Content-Location: http://localhost/guide.htm\r\n\r\n')
open(sys.argv[2], 'wb').write(head + part + body + b'\r\n\r\n--' + boundary + b'--\r\n')
PY
