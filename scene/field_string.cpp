#include "scene/field_string.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <system_error>
#include <vector>

#include "platform/string_table.h"

char g_field_delimiter = '|';

namespace {

constexpr size_t npos = std::string::npos;

// Length of the character that starts at i: a well-formed UTF-8 sequence counts as one
// character, any other byte (ASCII, or a stray byte of malformed text) as a character of its own.
size_t char_length(std::string_view s, size_t i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    size_t length;
    if (b >= 0xC2 && b <= 0xDF) length = 2;
    else if (b >= 0xE0 && b <= 0xEF) length = 3;
    else if (b >= 0xF0 && b <= 0xF4) length = 4;
    else return 1;
    if (i + length > s.size()) return 1;
    for (size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool same(char a, char b, bool no_case) { return no_case ? upper(a) == upper(b) : a == b; }

// First position at or after the boundary `from` where c stands as a character of its own.
size_t find_char(std::string_view s, char c, size_t from, bool no_case = false) {
    for (size_t i = from; i < s.size(); i += char_length(s, i)) {
        if (char_length(s, i) == 1 && same(s[i], c, no_case)) return i;
    }
    return npos;
}

// First occurrence of `needle` at or after the boundary `from` that begins and ends on
// character boundaries. An empty needle matches nowhere, so the removing and replacing loops
// always end.
size_t find_text(std::string_view s, std::string_view needle, size_t from, bool no_case = false) {
    if (needle.empty()) return npos;
    for (size_t i = from; i + needle.size() <= s.size(); i += char_length(s, i)) {
        bool equal = true;
        for (size_t k = 0; k < needle.size() && equal; ++k) equal = same(s[i + k], needle[k], no_case);
        if (!equal) continue;
        size_t end = i;
        while (end < i + needle.size()) end += char_length(s, end);
        if (end == i + needle.size()) return i;
    }
    return npos;
}

std::string replace_every(std::string_view s, std::string_view replacement, std::string_view search,
                          bool no_case, int& count) {
    std::string out;
    count = 0;
    size_t from = 0;
    for (size_t p; (p = find_text(s, search, from, no_case)) != npos; from = p + search.size()) {
        out.append(s.substr(from, p - from));
        out.append(replacement);
        ++count;
    }
    out.append(s.substr(from));
    return out;
}

CFieldString remove_first_text(const std::string& s, std::string_view search, bool no_case) {
    CFieldString out(s);
    const size_t p = find_text(out, search, 0, no_case);
    if (p != npos) out.erase(p, search.size());
    return out;
}

CFieldString remove_first_char(const std::string& s, char c, bool no_case) {
    CFieldString out(s);
    const size_t p = find_char(out, c, 0, no_case);
    if (p != npos) out.erase(p, 1);
    return out;
}

CFieldString remove_every_text(const std::string& s, std::string_view search, bool no_case) {
    CFieldString out(s);
    // From the start each time: a removal can join the parts around it into a new occurrence.
    for (size_t p; (p = find_text(out, search, 0, no_case)) != npos;) out.erase(p, search.size());
    return out;
}

CFieldString remove_every_char(const std::string& s, char c, bool no_case) {
    CFieldString out;
    for (size_t i = 0; i < s.size();) {
        const size_t length = char_length(s, i);
        if (!(length == 1 && same(s[i], c, no_case))) out.append(s, i, length);
        i += length;
    }
    return out;
}

CFieldString replace_first_text(const std::string& s, std::string_view replacement,
                                std::string_view search, bool no_case) {
    CFieldString out(s);
    const size_t p = find_text(out, search, 0, no_case);
    if (p != npos) out.replace(p, search.size(), replacement);
    return out;
}

// Numbers are read as atof/atoi/atol do in the "C" locale, whatever LC_NUMERIC the UI has set.
locale_t c_locale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

double parse_double(const std::string& s) { return strtod_l(s.c_str(), nullptr, c_locale()); }

long parse_long(const std::string& s) { return strtol_l(s.c_str(), nullptr, 10, c_locale()); }

int parse_int(const std::string& s) { return static_cast<int>(parse_long(s)); }

template <class T, class... Format>
CFieldString format_number(T value, Format... format) {
    std::string buffer(64, '\0');
    for (;;) {
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format...);
        if (result.ec == std::errc()) {
            buffer.resize(static_cast<size_t>(result.ptr - buffer.data()));
            return CFieldString(std::move(buffer));
        }
        buffer.resize(buffer.size() * 2);
    }
}

CFieldString format_g(double value) { return format_number(value, std::chars_format::general, 6); }

CFieldString format_d(int value) { return format_number(value); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Puts the separator back however the call ends.
class SeparatorScope {
public:
    explicit SeparatorScope(char separator) : saved_(g_field_delimiter) { g_field_delimiter = separator; }
    ~SeparatorScope() { g_field_delimiter = saved_; }
    SeparatorScope(const SeparatorScope&) = delete;
    SeparatorScope& operator=(const SeparatorScope&) = delete;

private:
    char saved_;
};

std::vector<CFieldString> all_fields(const CFieldString& s) {
    const int k = s.countChar(g_field_delimiter);
    std::vector<CFieldString> fields;
    fields.reserve(static_cast<size_t>(k) + 1);
    for (int i = 0; i <= k; ++i) fields.push_back(s.getField(i));
    return fields;
}

template <class Read, class T>
int find_field_value(const CFieldString& s, Read read, T value) {
    const int k = s.countChar(g_field_delimiter);
    for (int i = 0; i <= k; ++i) {
        if ((s.*read)(i) == value) return i;
    }
    return -1;
}

}  // namespace

// ---- fields ----

CFieldString CFieldString::getFields(int first, int last) const {
    const char d = g_field_delimiter;
    if (last < 0) last = countChar(d);
    if (first < 0 || last < first) return {};
    const long long wanted = static_cast<long long>(last) - first + 1;
    const size_t length = size();

    size_t i = 0;
    for (int k = 0; k < first && i < length; ++k) {
        const size_t p = find_char(*this, d, i);
        i = (p == npos) ? length : p + 1;
    }
    if (i == length) return repeatChar(d, static_cast<int>(wanted - 1));

    size_t j = i;
    long long passed = 0;
    while (passed < wanted) {
        const size_t p = find_char(*this, d, j);
        if (p == npos) {
            j = length;
            break;
        }
        ++passed;
        j = p + 1;
    }
    if (passed == wanted) return CFieldString(substr(i, j - 1 - i));  // stop before the n-th separator
    // The text ended first: the fields still missing read as empty ones.
    CFieldString out(substr(i));
    out += repeatChar(d, static_cast<int>(wanted - passed - 1));
    return out;
}

CFieldString CFieldString::getField(int n) const {
    if (n < 0) return {};
    return getFields(n, n);
}

CFieldString CFieldString::getFieldWithSeparator(int n, char separator) const {
    SeparatorScope scope(separator);
    return getField(n);
}

CFieldString CFieldString::getFieldsWithSeparator(int first, int last, char separator) const {
    SeparatorScope scope(separator);
    return getFields(first, last);
}

double CFieldString::getFieldDouble(int n) const { return parse_double(getField(n)); }

int CFieldString::getFieldInt(int n) const { return parse_int(getField(n)); }

char CFieldString::getFieldChar(int n) const {
    const CFieldString field = getField(n);
    return field.empty() ? '\0' : field[0];
}

bool CFieldString::getFieldBool(int n) const { return getFieldInt(n) != 0; }

CFieldString CFieldString::setField(int n, std::string_view value) const {
    if (n < 0) return *this;
    const char d = g_field_delimiter;
    const int k = countChar(d);
    if (k < n) {
        CFieldString out(*this);
        out += repeatChar(d, n - k);
        out += value;
        return out;
    }
    size_t i = 0;
    for (int m = 0; m < n; ++m) i = find_char(*this, d, i) + 1;
    size_t j = find_char(*this, d, i);
    if (j == npos) j = size();
    return replaceRange(value, static_cast<int>(i), static_cast<int>(j));
}

CFieldString CFieldString::setFieldDouble(int n, double value) const { return setField(n, format_g(value)); }

CFieldString CFieldString::setFieldInt(int n, int value) const { return setField(n, format_d(value)); }

CFieldString CFieldString::setFieldChar(int n, char value) const {
    // A zero byte writes the empty field, which reads back as 0.
    return setField(n, value == '\0' ? std::string() : std::string(1, value));
}

CFieldString CFieldString::setFieldBool(int n, bool value) const { return setField(n, value ? "1" : "0"); }

int CFieldString::findField(std::string_view value) const {
    const int k = countChar(g_field_delimiter);
    for (int i = 0; i <= k; ++i) {
        if (getField(i) == value) return i;
    }
    return -1;
}

int CFieldString::findFieldDouble(double value) const {
    return find_field_value(*this, &CFieldString::getFieldDouble, value);
}

int CFieldString::findFieldInt(int value) const { return find_field_value(*this, &CFieldString::getFieldInt, value); }

int CFieldString::findFieldChar(char value) const {
    return find_field_value(*this, &CFieldString::getFieldChar, value);
}

int CFieldString::findFieldBool(bool value) const {
    return find_field_value(*this, &CFieldString::getFieldBool, value);
}

CFieldString CFieldString::fillPlaceholders(const CFieldString& list) const {
    CFieldString out(*this);
    const int k = list.countChar(g_field_delimiter);
    for (int i = 0; i <= k; ++i) {
        const CFieldString field = list.getField(i);
        if (field.empty()) break;
        const size_t p = find_text(out, "*", 0);
        if (p != npos) out.replace(p, 1, field);
    }
    // The escaped star: a stray 0xA7 byte followed by a double quote.
    int count = 0;
    return CFieldString(replace_every(out, "*", "\xA7\"", false, count));
}

// ---- sorting ----

CFieldString CFieldString::sortFields() const {
    std::vector<CFieldString> items = all_fields(*this);
    std::sort(items.begin(), items.end());  // bytes compared unsigned: code point order for UTF-8
    CFieldString out;
    for (const CFieldString& item : items) out += item;
    return out;
}

CFieldString CFieldString::sortFieldsNumeric() const {
    std::vector<double> items;
    for (const CFieldString& field : all_fields(*this)) items.push_back(parse_double(field));
    // A "nan" field goes last; letting it into the comparison would break the sort's ordering.
    std::sort(items.begin(), items.end(),
              [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
    CFieldString out;
    for (double item : items) out += format_g(item);
    return out;
}

CFieldString CFieldString::sortFieldsInt() const {
    std::vector<int> items;
    for (const CFieldString& field : all_fields(*this)) items.push_back(parse_int(field));
    std::sort(items.begin(), items.end());
    CFieldString out;
    for (int item : items) out += format_d(item);
    return out;
}

CFieldString CFieldString::sortFieldsChar() const {
    std::vector<signed char> items;
    for (const CFieldString& field : all_fields(*this)) {
        items.push_back(static_cast<signed char>(field.empty() ? '\0' : field[0]));
    }
    std::sort(items.begin(), items.end());
    CFieldString out;
    for (signed char item : items) {
        if (item != 0) out += static_cast<char>(item);  // an empty field has no byte to write
    }
    return out;
}

// ---- text operations ----

int CFieldString::countChar(char c) const {
    int count = 0;
    for (size_t p = find_char(*this, c, 0); p != npos; p = find_char(*this, c, p + 1)) ++count;
    return count;
}

int CFieldString::countSubstring(std::string_view s) const {
    int count = 0;
    for (size_t p = find_text(*this, s, 0); p != npos; p = find_text(*this, s, p + s.size())) ++count;
    return count;
}

int CFieldString::findNoCase(std::string_view s) const {
    const size_t p = find_text(*this, s, 0, true);
    return p == npos ? -1 : static_cast<int>(p);
}

int CFieldString::findCharNoCase(char c) const {
    const size_t p = find_char(*this, c, 0, true);
    return p == npos ? -1 : static_cast<int>(p);
}

int CFieldString::findNthChar(char c, int n) const {
    size_t p = 0;
    for (int k = 0; k < n; ++k) {
        p = find_char(*this, c, k == 0 ? 0 : p + 1);
        if (p == npos) return -1;
    }
    return static_cast<int>(p);
}

CFieldString CFieldString::insertAt(std::string_view s, int pos) const {
    if (pos < 0 || static_cast<size_t>(pos) > size()) return *this;
    CFieldString out(*this);
    out.insert(static_cast<size_t>(pos), s);
    return out;
}

CFieldString CFieldString::eraseRange(int first, int last) const {
    if (last < 0) last = first;
    if (first < 0 || last < first) return *this;
    CFieldString out = left(first);
    out += mid(last);
    return out;
}

CFieldString CFieldString::replaceRange(std::string_view s, int first, int last) const {
    return eraseRange(first, last).insertAt(s, first);
}

CFieldString CFieldString::removeFirst(std::string_view s) const { return remove_first_text(*this, s, false); }

CFieldString CFieldString::removeFirstNoCase(std::string_view s) const { return remove_first_text(*this, s, true); }

CFieldString CFieldString::removeFirstChar(char c) const { return remove_first_char(*this, c, false); }

CFieldString CFieldString::removeFirstCharNoCase(char c) const { return remove_first_char(*this, c, true); }

CFieldString CFieldString::removeAll(std::string_view s) const { return remove_every_text(*this, s, false); }

CFieldString CFieldString::removeAllNoCase(std::string_view s) const { return remove_every_text(*this, s, true); }

CFieldString CFieldString::removeChar(char c) const { return remove_every_char(*this, c, false); }

CFieldString CFieldString::removeCharNoCase(char c) const { return remove_every_char(*this, c, true); }

CFieldString CFieldString::replaceFirst(std::string_view replacement, std::string_view search) const {
    return replace_first_text(*this, replacement, search, false);
}

CFieldString CFieldString::replaceFirstNoCase(std::string_view replacement, std::string_view search) const {
    return replace_first_text(*this, replacement, search, true);
}

int CFieldString::replaceAll(std::string_view replacement, std::string_view search) {
    int count = 0;
    std::string out = replace_every(*this, replacement, search, false, count);
    if (count > 0) assign(std::move(out));
    return count;
}

int CFieldString::replaceAllNoCase(std::string_view replacement, std::string_view search) {
    int count = 0;
    std::string out = replace_every(*this, replacement, search, true, count);
    if (count > 0) assign(std::move(out));
    return count;
}

CFieldString CFieldString::padRight(int n) const {
    CFieldString out(*this);
    if (n > 0 && out.size() < static_cast<size_t>(n)) out.append(static_cast<size_t>(n) - out.size(), ' ');
    return out;
}

CFieldString CFieldString::expandTabs(int n) const {
    if (n <= 0) return *this;  // no tab stops to expand to
    CFieldString out;
    for (char c : *this) {
        if (c == '\t') out.append(static_cast<size_t>(n) - out.size() % static_cast<size_t>(n), ' ');
        else out += c;
    }
    return out;
}

CFieldString CFieldString::upperCopy() const {
    CFieldString out(*this);
    for (char& c : out) c = upper(c);
    return out;
}

CFieldString CFieldString::left(int n) const {
    const size_t count = n < 0 ? 0 : std::min(static_cast<size_t>(n), size());
    return CFieldString(substr(0, count));
}

CFieldString CFieldString::mid(int n) const {
    const size_t first = n < 0 ? 0 : static_cast<size_t>(n);
    if (first >= size()) return {};
    return CFieldString(substr(first));
}

CFieldString CFieldString::midCount(int first, int count) const {
    const size_t from = first < 0 ? 0 : static_cast<size_t>(first);
    if (from >= size() || count <= 0) return {};
    return CFieldString(substr(from, static_cast<size_t>(count)));
}

bool CFieldString::keepDigits() {
    const size_t before = size();
    erase(std::remove_if(begin(), end(), [](char c) { return !is_digit(c); }), end());
    return size() != before;
}

bool CFieldString::keepNumberChars() {
    const size_t before = size();
    erase(std::remove_if(begin(), end(), [](char c) { return !is_digit(c) && c != '.'; }), end());
    return size() != before;
}

bool CFieldString::isNumber() const {
    return std::all_of(begin(), end(), [](char c) { return is_digit(c) || c == '.'; });
}

bool CFieldString::parseIpv4(uint32_t& out) {
    out = 0;
    assign(trimmed(*this));
    std::vector<std::string> groups;
    const int dots = countChar('.');
    if (dots == 3) {
        size_t from = 0;
        for (int k = 0; k < 4; ++k) {
            const size_t p = (k < 3) ? find_char(*this, '.', from) : size();
            groups.push_back(substr(from, p - from));
            from = p + 1;
        }
    } else if (dots == 0 && size() == 12) {
        for (size_t k = 0; k < 4; ++k) groups.push_back(substr(3 * k, 3));
    } else {
        return false;
    }
    uint32_t value = 0;
    for (const std::string& group : groups) {
        if (!std::all_of(group.begin(), group.end(), is_digit)) return false;
        // Leading zeros may make a group long; only its value counts.
        unsigned long number = 0;
        for (char c : group) {
            number = number * 10 + static_cast<unsigned long>(c - '0');
            if (number > 255) return false;
        }
        value = (value << 8) | static_cast<uint32_t>(number);
    }
    out = value;
    return true;
}

CFieldString CFieldString::formatOfNumber() const {
    const size_t dot = find_char(*this, '.', 0);
    const size_t decimals = (dot == npos) ? 0 : size() - dot - 1;
    CFieldString out("%");
    out += format_d(static_cast<int>(size()));
    out += '.';
    out += format_d(static_cast<int>(decimals));
    out += "lf";
    return out;
}

CFieldString CFieldString::trimmed(std::string_view s) {
    size_t end = s.size();
    while (end > 0 && is_space(s[end - 1])) --end;
    size_t begin = 0;
    while (begin < end && is_space(s[begin])) ++begin;
    return CFieldString(s.substr(begin, end - begin));
}

// ---- formatting ----

CFieldString CFieldString::fromInt(int value) { return format_d(value); }

CFieldString CFieldString::fromUnsigned(unsigned int value) { return format_number(value); }

CFieldString CFieldString::fromDouble(double value) { return format_g(value); }

CFieldString CFieldString::fromResource(unsigned id) {
    const char* text = find_string_resource(id);
    return text ? CFieldString(text) : CFieldString();
}

CFieldString CFieldString::fromDoubleFixed(double value, int precision) {
    // printf takes a negative precision as none given, which is 6.
    return format_number(value, std::chars_format::fixed, precision < 0 ? 6 : precision);
}

CFieldString CFieldString::repeatChar(char c, int n) {
    if (n <= 0) return {};
    return CFieldString(static_cast<size_t>(n), c);
}

CFieldString CFieldString::repeatString(std::string_view s, int n) {
    CFieldString out;
    for (int k = 0; k < n; ++k) out += s;
    return out;
}
