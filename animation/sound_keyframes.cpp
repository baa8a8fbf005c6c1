/*
 * Keeps the time-sorted sound keys of the timeline and plays each through the buffer at the same
 * index. Adding or deleting a key shifts the indices, so add and deleteRange go on to loadBuffers,
 * which opens the shared device on demand and refills the buffers from the keys. Code that calls
 * insert alone has to run loadBuffers before update, which walks keys and buffers in step. The
 * loaded flags set while loading feed the sound report. Loading and copying look files up through
 * one helper, so both resolve a stored path by the same rule.
 */
#include "animation/sound_keyframes.h"

#include "animation/key_fields.h"
#include "animation/timeline_keys.h"

#include "platform/paths.h"
#include "platform/sound.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

CSoundKeyframeList g_sound_keyframes;
int g_delete_time = 0;

namespace {

bool has_sound_extension(const std::string& path) {
    std::string ext = extension_of(path);
    return ext == ".wav" || ext == ".mp3";
}

// The local file a stored sound path names: as stored, else its file name in g_current_folder.
std::optional<std::string> find_sound_file(const std::string& stored) {
    return find_local_path(stored, {g_current_folder});
}

}  // namespace

CSoundKeyframeList::CSoundKeyframeList() = default;

// Defined here, where CSoundBuffer is complete: the header only declares it, and deleting the
// buffer array needs the full type.
CSoundKeyframeList::~CSoundKeyframeList() = default;

// The list still owns the buffer, so the pointer is good only until clear() frees the array.
CSoundBuffer* CSoundKeyframeList::buffer(int i) const {
    if (!m_buffers || i < 0 || i >= kBufferCapacity) return nullptr;
    return &m_buffers[static_cast<size_t>(i)];
}

bool CSoundKeyframeList::ensureDevice() {
    if (!g_sound_device) {
        auto device = std::make_unique<CSoundDevice>();
        if (!device->create(g_sound_sample_rate, g_sound_bits, 0)) {
            message_box_ok("不能建立Direct Sound !");
            return false;
        }
        // Ownership passes to the global pointer only after create succeeded. On failure the
        // unique_ptr frees the device and the global stays null, so the next call tries again.
        g_sound_device = device.release();
    }
    if (!m_buffers) m_buffers = std::make_unique<CSoundBuffer[]>(kBufferCapacity);
    return true;
}

void CSoundKeyframeList::add(double time, int loop, double length, double volume,
                             const char* path) {
    // The key is kept even where no device opens: it is the user's work, saved with the scene.
    SoundKeyframe key;
    key.time = time;
    key.loop = loop;
    key.length = length;
    key.volume = volume;
    set_key_field(key.path, path ? path : "", kSoundPathWidth);
    insert(key);
    loadBuffers();
}

void CSoundKeyframeList::insert(const SoundKeyframe& key) {
    SoundKeyframe cut = key;
    recut_key_field(cut.path, kSoundPathWidth);
    // A new key moves the later ones up one index, while the buffers stay where they were until
    // loadBuffers runs.
    insert_sorted(m_keys, cut);
}

void CSoundKeyframeList::clear() {
    m_keys.clear();
    m_buffers.reset();
}

void CSoundKeyframeList::loadBuffers() {
    if (!ensureDevice()) return;
    // Keys past the capacity stay in the list but get no buffer, so with 203 keys the last three
    // are neither loaded nor played.
    int n = static_cast<int>(std::min<size_t>(m_keys.size(), kBufferCapacity));
    for (int i = 0; i < n; ++i) {
        SoundKeyframe& key = m_keys[static_cast<size_t>(i)];
        std::string stored = key.path;
        if (!has_sound_extension(stored)) {
            message_box_ok("出错: 文件 " + stored + " 不是'.wav或.mp3'格式!");
            key.loaded = 0;
            continue;
        }
        std::string local;
        if (std::optional<std::string> found = find_sound_file(stored)) {
            local = *found;
        } else {
            // The load below is still tried with this path, so its failure clears the loaded flag
            // in the usual place.
            local = join_path(g_current_folder, file_name_of(stored));
            message_box_ok(local + "文件不存在");
        }
        CSoundBuffer& buffer = m_buffers[static_cast<size_t>(i)];
        buffer.stop();
        buffer.release();
        if (buffer.loadFile(g_sound_device, local.c_str())) {
            key.loaded = 1;
            // Maps volume 10 to 0, 5 to -1500 and 0 to -3000.
            buffer.setVolume(static_cast<long>((key.volume - 10.0) * 300.0));
        } else {
            key.loaded = 0;
            message_box_ok("出错: 不能载入音频文件!");
        }
    }
}

void CSoundKeyframeList::update(double t) {
    if (!g_background_sound_on || m_keys.empty() || !m_buffers) return;
    int n = static_cast<int>(std::min<size_t>(m_keys.size(), kBufferCapacity));
    for (int i = 0; i < n; ++i) {
        const SoundKeyframe& key = m_keys[static_cast<size_t>(i)];
        CSoundBuffer& buffer = m_buffers[static_cast<size_t>(i)];
        // Both ends of the window are open: a key at 2 with length 3 plays for t between 2 and 5,
        // but not at exactly 2 or 5. A looping key outside its window is left as it is; stopAll is
        // what silences it.
        if (key.time < t && std::fabs(t - key.time) < key.length)
            buffer.play(0, key.loop ? kSoundPlayLooping : 0);
        else if (!key.loop)
            buffer.stop();
    }
}

void CSoundKeyframeList::stopAll() {
    if (!m_buffers) return;
    // Covers the whole array instead of the key count, so a buffer whose key has since been
    // deleted is stopped too.
    for (int i = 0; i < kBufferCapacity; ++i) m_buffers[static_cast<size_t>(i)].stop();
}

void CSoundKeyframeList::deleteRange(double from, double to) {
    // With keys at 1, 4 and 9, deleting 3 to 5 leaves 1 and 9, or 1 and 7 when g_delete_time is
    // set. The reload follows even if no key fell in the range; only an empty list skips it.
    if (erase_time_range(m_keys, from, to, g_delete_time != 0)) loadBuffers();
}

namespace {

// The found key's values (none: false, the outputs stay).
bool take_values(const SoundKeyframe* k, double& length, int& loop, double& volume, std::string& path) {
    if (!k) return false;
    length = k->length;
    loop = k->loop;
    volume = k->volume;
    path = k->path;
    return true;
}

}  // namespace

bool CSoundKeyframeList::findPrevious(double& t, int& index, double& length, int& loop,
                                      double& volume, std::string& path) const {
    // The search is strict, so feeding the returned t back in steps from key to key: with keys at
    // 1, 4 and 9, t = 4 gives 1 at index 0.
    return take_values(take_key_at(m_keys, previous_key_index(m_keys, t), t, index), length, loop, volume, path);
}

bool CSoundKeyframeList::findNext(double& t, int& index, double& length, int& loop,
                                  double& volume, std::string& path) const {
    return take_values(take_key_at(m_keys, next_key_index(m_keys, t), t, index), length, loop, volume, path);
}

void CSoundKeyframeList::copySoundFiles(const std::string& folder) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target_folder = folder.empty() ? fs::current_path(ec) : fs::path(folder);
    if (ec) return;
    // Target name -> the source copied under it, so that two files of one name never meet.
    std::map<std::string, fs::path> copied;
    for (const SoundKeyframe& key : m_keys) {
        if (!key.path[0]) continue;
        std::optional<std::string> source = find_sound_file(key.path);
        if (!source) continue;
        std::string name = file_name_of(key.path);
        // The canonical form lets two spellings of one file compare equal below, so they are not
        // taken for a name clash.
        fs::path source_path = fs::weakly_canonical(*source, ec);
        if (ec) continue;
        auto [it, fresh] = copied.emplace(name, source_path);
        if (!fresh) {
            if (it->second != source_path)
                message_box_ok("音效文件 " + std::string(key.path) + " 与另一个音效文件同名, 没有复制!");
            continue;
        }
        fs::path target = target_folder / fs::path(name);
        // The target may be the source itself, when the sound already lies in the target folder;
        // copying a file onto itself would fail.
        if (fs::exists(target, ec) && fs::equivalent(source_path, target, ec)) continue;
        fs::copy_file(source_path, target, fs::copy_options::overwrite_existing, ec);
    }
}

double get_sound_end() {
    const auto& keys = g_sound_keyframes.keys();
    if (keys.empty()) return 0.0;
    // Insertion keeps the keys sorted by time, so back() is the one that starts last: a start of 5
    // with length 3 gives 8.
    return keys.back().time + keys.back().length;
}

void report_sound_files(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return;
    const auto& keys = g_sound_keyframes.keys();
    int count = static_cast<int>(keys.size());
    std::fprintf(f, "\nNumber of sound File = %d", count);
    std::fprintf(f, "\n音效文件数目 = %d\n", count);
    for (int i = 0; i < count; ++i) std::fprintf(f, "\n%d,  %s\n", i + 1, keys[static_cast<size_t>(i)].path);
    std::fprintf(f, "\nMissing Sound Files:\n");
    std::fprintf(f, "\n找不到的音效文件:");
    // Goes by the loaded flag, so a file that exists but has another extension or failed to load
    // is listed as well. The numbers are those of the full list above.
    for (int i = 0; i < count; ++i)
        if (!keys[static_cast<size_t>(i)].loaded)
            std::fprintf(f, "\n%d,  %s\n", i + 1, keys[static_cast<size_t>(i)].path);
    std::fclose(f);
}
