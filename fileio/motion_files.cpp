#include "fileio/motion_files.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

#include "animation/key_fields.h"
#include "animation/keyframes.h"
#include "animation/motion_path.h"
#include "animation/motions.h"
#include "fileio/archive.h"
#include "fileio/object_records.h"
#include "platform/regular_file.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "scene/character.h"
#include "scene/field_string.h"
#include "scene/scene_object.h"

namespace {

constexpr size_t kObjectMotionRecordBytes = 240;
constexpr size_t kLimbMotionRecordBytes = 112;
// A limb entry holds at least its name's byte count and the key flag.
constexpr size_t kLimbEntryMinBytes = 8;

// Time, second point, offset, scale and orientation: the 14 doubles both formats share.
void read_pose(Archive& ar, MotionKey& k) {
    double v[14];
    ar.readDoubles(v, 14);
    k.time = v[0];
    k.aux_point = Point5{v[1], v[2], v[3], 0.0, 0.0};
    k.position = Point5{v[4], v[5], v[6], 0.0, 0.0};
    k.scale = Point5{v[7], v[8], v[9], 0.0, 0.0};
    k.orientation = Quaternion{v[10], v[11], v[12], v[13]};
}

void write_pose(Archive& ar, const ObjectKeyframe& k) {
    const double v[14] = {k.time,       k.aux_point.x, k.aux_point.y, k.aux_point.z, k.position.x,
                          k.position.y, k.position.z,  k.scale.x,     k.scale.y,     k.scale.z,
                          k.orientation.x, k.orientation.y, k.orientation.z, k.orientation.w};
    ar.writeDoubles(v, 14);
}

// A motion file's name: any stored length reads, kept to the name buffer's width.
std::string read_motion_name(Archive& ar) {
    const std::string name = ar.readText();
    return ar.ok() ? cut_to_stored_width(name, kMotionNameBytes) : std::string();
}

// The file opened for reading; nullopt (after the message, `missing_message` for a missing file)
// when it cannot be read. Read where it lies: a file of any size is never copied.
std::optional<Archive> open_motion_file(const std::string& path, const std::string& missing_message) {
    Archive ar = Archive::openRead(path);
    if (!ar.ok()) {
        message_refused_file(path, ar.refusal(), missing_message);
        return std::nullopt;
    }
    return ar;
}

// An .ofm: "ver" and the version are passed over when present, else the count is at byte 0.
// Bytes after the last key are damage.
bool read_object_motion(Archive& ar, CObjectMotion& motion) {
    const int32_t kept_version = g_file_version;  // the motion's own is not used
    ar.readHeader(false);
    g_file_version = kept_version;
    return motion.load(ar) && ar.remaining() == 0;
}

// Reads an .ofm into g_object_motion; false after the matching message.
bool read_object_motion_file(const std::string& path, const std::string& missing_message) {
    std::optional<Archive> ar = open_motion_file(path, missing_message);
    if (!ar) return false;
    CObjectMotion motion;
    if (!read_object_motion(*ar, motion)) {
        show_damaged_file_message(path);
        return false;
    }
    g_object_motion.keys = std::move(motion.keys);
    return true;
}

}  // namespace

bool CObjectMotion::load(Archive& ar) {
    const int32_t count = ar.readCount(INT32_MAX, kObjectMotionRecordBytes);
    if (count < 0) return false;
    std::vector<MotionKey> read(static_cast<size_t>(count));
    for (MotionKey& k : read) {
        read_pose(ar, k);
        k.texture_animation_on = ar.readInt32();
        k.visible = ar.readInt32();
        for (Point5* c : {&k.ambient, &k.diffuse, &k.specular, &k.emission, &k.transparency}) {
            double v[3];
            ar.readDoubles(v, 3);
            *c = Point5{v[0], v[1], v[2], 0.0, 0.0};
        }
    }
    if (!ar.ok()) return false;
    keys = std::move(read);
    return true;
}

bool CLimbMotion::load(Archive& ar) {
    std::string read_name = read_motion_name(ar);
    const int32_t flag = ar.readInt32();
    // The writer stores 0 or 1: any other flag is damage, whose keys would be lost unseen.
    if (!ar.ok() || (flag != 0 && flag != 1)) {
        ar.fail();
        return false;
    }
    std::vector<MotionKey> read;
    if (flag == 1) {
        const int32_t count = ar.readCount(INT32_MAX, kLimbMotionRecordBytes);
        if (count < 0) return false;
        read.resize(static_cast<size_t>(count));
        for (MotionKey& k : read) read_pose(ar, k);
        if (!ar.ok()) return false;
    }
    name = std::move(read_name);
    keys = std::move(read);
    return true;
}

bool CCharacterMotion::load(Archive& ar) {
    std::string read_name = read_motion_name(ar);
    const int32_t count = ar.readCount(INT32_MAX, kLimbEntryMinBytes);
    if (count < 0) return false;
    std::vector<CLimbMotion> read(static_cast<size_t>(count));
    for (CLimbMotion& limb : read) {
        if (!limb.load(ar)) return false;
    }
    name = std::move(read_name);
    limbs = std::move(read);
    return true;
}

bool load_object_motion_file(SceneObject* object, const std::string& path) {
    if (!object) {
        message_box_ok("物体的指针无效 !");
        return false;
    }
    if (!read_object_motion_file(path, "文件 '" + path + "' 不存在 !")) return false;
    if (g_motion_path.times.empty()) apply_object_motion(object);
    return true;
}

bool load_object_motion_to_character(Character* character, const std::string& path) {
    if (!character) {
        message_box_ok("角色的指针无效 !");
        return false;
    }
    if (!read_object_motion_file(path, path + ".该文件不存在")) return false;
    if (g_motion_path.times.empty()) apply_object_motion_to_character(character);
    return true;
}

bool load_character_motion_file(Character* character, const std::string& path) {
    std::optional<Archive> ar = open_motion_file(path, path + ".该文件不存在");
    if (!ar) return false;
    if (!character) {
        message_box_ok("角色的指针无效 !");
        return false;
    }
    CCharacterMotion motion;
    if (!motion.load(*ar) || ar->remaining() != 0) {
        show_damaged_file_message(path);
        return false;
    }
    g_character_motion.name = std::move(motion.name);
    g_character_motion.limbs = std::move(motion.limbs);
    if (!g_motion_path.times.empty()) walk_character_along_path(character);
    else apply_character_motion(character);
    return true;
}

// ---- character centre files

namespace {

// The whitespace-separated words of a text, as the C library's formatted input sees them.
class WordReader {
public:
    explicit WordReader(std::string text) : text_(std::move(text)) {}
    std::optional<std::string> word() {
        while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
        if (pos_ >= text_.size()) return std::nullopt;
        const size_t start = pos_;
        while (pos_ < text_.size() && !is_blank(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }
    // A number that takes the whole word; nullopt at the end or on anything else.
    template <typename T>
    std::optional<T> number() {
        std::optional<std::string> w = word();
        if (!w) return std::nullopt;
        const char* first = w->data();
        const char* last = first + w->size();
        if (first != last && *first == '+') ++first;
        T value{};
        const auto [end, ec] = std::from_chars(first, last, value);
        if (ec != std::errc() || end != last) return std::nullopt;
        return value;
    }

private:
    static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    std::string text_;
    size_t pos_ = 0;
};

// A line a limb (a name of at most 179 bytes and three numbers) for at most 50 limbs, with
// room for any spacing a hand-edited file has.
constexpr uint64_t kCentreFileMaxBytes = uint64_t(1) << 20;

std::string without_spaces(const std::string& s) { return CFieldString(s).removeChar(' '); }

}  // namespace

bool read_centre_file(const std::string& path) {
    if (g_character_count != 1 || !g_characters) {
        message_box_ok("角色数目不等于一个, 请只载入一个角色.");
        return false;
    }
    std::vector<uint8_t> bytes;
    if (const FileRefusal refusal = read_regular_file(path, bytes, kCentreFileMaxBytes)) {
        message_refused_file(path, refusal, "文件 " + path + " 不能打开.");
        return false;
    }
    WordReader reader{std::string(bytes.begin(), bytes.end())};
    Character& c = g_characters[0];
    const std::optional<int32_t> count = reader.number<int32_t>();
    if (!count || *count != c.limb_count) {
        message_box_ok("出错: 文件里角色肢体数目和场景里角色肢体数目不一致!");
        return false;
    }
    for (int32_t i = 0; i < *count; ++i) {
        const std::optional<std::string> name = reader.word();
        const std::optional<double> x = reader.number<double>();
        const std::optional<double> y = reader.number<double>();
        const std::optional<double> z = reader.number<double>();
        if (!name || !x || !y || !z) break;  // the file ends early: the other limbs stay
        const std::string wanted = without_spaces(gbk_to_utf8(*name));
        for (int32_t n = 1; n <= c.limb_count; ++n) {
            SceneObject* limb = character_limb(&c, n);
            if (!limb || without_spaces(limb->name) != wanted) continue;
            limb->centre.x = *x;
            limb->centre.y = *y;
            limb->centre.z = *z;
            break;
        }
    }
    return true;
}

// ---- character motion files

void write_character_keyframes(Character* character, Archive& ar) {
    if (!character) {
        message_box_ok("角色的指针无效 !");
        return;
    }
    // The count written is the blocks that follow, whatever the record's count says.
    int32_t limbs = 0;
    while (character_limb(character, limbs + 1)) ++limbs;
    ar.writeText(character->name);
    ar.writeInt32(limbs);
    for (int32_t n = 1; n <= limbs; ++n) {
        SceneObject* limb = character_limb(character, n);
        g_current_object = limb;
        ar.writeText(limb->name);
        if (!limb->keyframes) {
            ar.writeInt32(0);
            continue;
        }
        ar.writeInt32(1);
        int32_t count = 0;
        for (const ObjectKeyframe* k = limb->keyframes; k; k = k->next) ++count;
        ar.writeInt32(count);
        for (const ObjectKeyframe* k = limb->keyframes; k; k = k->next) write_pose(ar, *k);
    }
}

bool save_character_animation_file(Character* character, const std::string& path) {
    if (!character) {
        message_box_ok("角色的指针无效，角色存储失败 !");
        return false;
    }
    Archive ar = Archive::openWrite(path);
    if (!ar.ok()) {
        message_box_ok(path + " 该文件不能写." + ar.failureReason());
        return false;
    }
    write_character_keyframes(character, ar);
    if (!ar.close()) {
        message_box_ok(path + " 该文件不能写." + ar.failureReason());
        return false;
    }
    return true;
}

namespace {

// Names are compared as the file holds them (GBK): a name with a byte GBK cannot decode reads
// back as written, where its decoded form (a replacement character) would never match again.
bool same_stored_name(const std::string& stored, const char* name) {
    return stored == name || utf8_to_gbk(stored) == utf8_to_gbk(name);
}

}  // namespace

bool read_character_keyframes(Character* character, Archive& ar) {
    if (!character) {
        message_box_ok("角色的指针无效 !");
        return false;
    }
    const std::string name = ar.readText();
    if (!ar.ok()) {
        show_damaged_file_message(ar.path());
        return false;
    }
    if (!same_stored_name(name, character->name)) {
        message_box_ok("读入关键帧数据时角色的名称不符合 !");
        return false;
    }
    ar.readInt32();  // the stored limb count: the character's own decides
    // The file carries no version: its keys are the 14-double nodes of the oldest layout.
    const int32_t saved_version = g_file_version;
    g_file_version = 0;
    std::vector<std::pair<SceneObject*, ObjectKeyframe*>> read;
    auto discard = [&read] {
        for (auto& [limb, head] : read) {
            SceneObject holder{};
            holder.keyframes = head;
            free_object_keyframes(&holder);
        }
    };
    bool ok = ar.ok();
    for (int32_t n = 1; ok && n <= character->limb_count; ++n) {
        SceneObject* limb = character_limb(character, n);
        if (!limb) break;
        g_current_object = limb;
        const std::string limb_name = ar.readText();
        if (!ar.ok()) {
            ok = false;
            break;
        }
        if (!same_stored_name(limb_name, limb->name)) {
            g_file_version = saved_version;
            discard();
            message_box_ok("读入关键帧数据时物体的名称不符合 !");
            return false;
        }
        const int32_t flag = ar.readInt32();
        if (!ar.ok() || (flag != 0 && flag != 1)) {
            ok = false;
            break;
        }
        if (flag != 1) continue;
        SceneObject holder{};
        if (!read_object_keyframes(holder, ar)) {
            ok = false;
            break;
        }
        if (holder.keyframes) read.emplace_back(limb, holder.keyframes);
    }
    g_file_version = saved_version;
    if (!ok || !ar.ok()) {
        discard();
        show_damaged_file_message(ar.path());
        return false;
    }
    for (auto& [limb, head] : read) {
        free_object_keyframes(limb);
        limb->keyframes = head;
    }
    return true;
}
