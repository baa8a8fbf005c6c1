/*
 * Scans images from a SANE device and hands each one on as a packed DIB, reporting results in
 * TWAIN's codes. The manager is initialised first, then a source is chosen and opened, settings
 * are optionally read and set, and acquire() runs the whole transfer before it returns. Three
 * flags carry the state: m_managerOpen, m_sourceOpen and m_sourceEnabled, the last true only while
 * a transfer runs. Frames are collected as the device sends them and converted once the last has
 * arrived. Messages are dispatched between reads, so the state can change in the middle of a scan.
 * Failures go through fail(), which records the code and the status.
 */
#include "platform/twain_client.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/loadable_module.h"
#include "platform/ui_services.h"

namespace {

// The most a scan may bring in; a device claiming more is refused before its data is held.
constexpr int64_t kMaxScanBytes = int64_t(1) << 30;
// One read asks for at most this much. Progress and message dispatch come once per read, so a
// larger chunk would make the window respond less often.
constexpr size_t kReadChunk = 64 * 1024;
// fail() takes its status as a plain int. This value there marks a failure that no SANE call
// reported.
constexpr int kStatusGood = SANE_STATUS_GOOD;

// libsane, loaded when a scan first opens the source manager: the program starts without it and
// its backends' libraries. ok is false when it cannot be loaded.
struct SaneLibrary {
    // The pointer types are taken from the SANE header, so each signature matches its declaration.
    // decltype does not evaluate its operand, so naming the functions here creates no link-time
    // need for the library.
    decltype(&::sane_init) init = nullptr;
    decltype(&::sane_exit) exit = nullptr;
    decltype(&::sane_get_devices) get_devices = nullptr;
    decltype(&::sane_open) open = nullptr;
    decltype(&::sane_close) close = nullptr;
    decltype(&::sane_cancel) cancel = nullptr;
    decltype(&::sane_start) start = nullptr;
    decltype(&::sane_read) read = nullptr;
    decltype(&::sane_get_parameters) get_parameters = nullptr;
    decltype(&::sane_get_option_descriptor) get_option_descriptor = nullptr;
    decltype(&::sane_control_option) control_option = nullptr;
    decltype(&::sane_strstatus) strstatus = nullptr;
    // True only when the library and every function above were found. The pointers may be called
    // only then.
    bool ok = false;
};

// The static is filled on the first call and kept until the program ends, so a failed load is not
// tried again. initTwain() tests ok before it calls anything, and the other methods rely on
// m_managerOpen or an open device.
const SaneLibrary& sane_library() {
    static const SaneLibrary library = [] {
        SaneLibrary l;
        void* handle = open_system_library("libsane.so.1");
        l.ok = handle != nullptr;
        // The lookup stands before "&& l.ok" so that it runs even after an earlier miss. One miss
        // keeps ok false whatever the later lookups find.
        auto take = [&](const char* name, auto& f) { l.ok = take_module_function(handle, name, f) && l.ok; };
        take("sane_init", l.init);
        take("sane_exit", l.exit);
        take("sane_get_devices", l.get_devices);
        take("sane_open", l.open);
        take("sane_close", l.close);
        take("sane_cancel", l.cancel);
        take("sane_start", l.start);
        take("sane_read", l.read);
        take("sane_get_parameters", l.get_parameters);
        take("sane_get_option_descriptor", l.get_option_descriptor);
        take("sane_control_option", l.control_option);
        take("sane_strstatus", l.strstatus);
        return l;
    }();
    return library;
}

SANE_Handle handle_of(void* device) { return static_cast<SANE_Handle>(device); }

// Usable even when libsane did not load, which is when initTwain() needs it: strstatus is null
// then and must not be called.
std::string reason(int status) {
    if (!sane_library().ok) return "libsane.so.1 cannot be loaded";
    return sane_library().strstatus(static_cast<SANE_Status>(status));
}

// One frame of a scan as the device sent it.
struct Frame {
    // Read anew for each frame, since the passes of one image differ in format.
    SANE_Parameters parameters{};
    std::vector<uint8_t> bytes;

    // Counts only whole lines that really arrived, whatever the device announced. With 100 bytes a
    // line and 950 bytes held, the result is 9, both for 10 announced lines and for an unknown
    // number (-1).
    int lines() const {
        if (parameters.bytes_per_line <= 0) return 0;
        const int64_t held = int64_t(bytes.size()) / parameters.bytes_per_line;
        return int(parameters.lines > 0 ? std::min<int64_t>(parameters.lines, held) : held);
    }
    // Sample `index` of line `line` as 0..255; 1-bit samples give 0 or 255 (`inverted`: 1 is dark).
    uint8_t sample(int line, int index, bool inverted) const {
        // Nothing is checked here: the line must be below lines(), and the index must lie within
        // the samples that frame_is_whole() found room for.
        const uint8_t* row = bytes.data() + size_t(line) * size_t(parameters.bytes_per_line);
        switch (parameters.depth) {
            case 1: {
                // The leftmost sample is the highest bit of its byte. Index 10 is in byte 1,
                // shifted right by 7 - 2 = 5.
                const bool set = (row[index / 8] >> (7 - index % 8)) & 1;
                return set != inverted ? 255 : 0;
            }
            case 16: {
                // SANE sends 16-bit samples in the machine's byte order, so the value is copied
                // whole and its upper half kept: 0x1234 gives 0x12. memcpy also avoids an
                // unaligned read.
                uint16_t v;
                std::memcpy(&v, row + 2 * size_t(index), 2);
                return uint8_t(v >> 8);
            }
            default: return row[index];
        }
    }
};

// Red, green and blue passes carry one sample a pixel, like grey; only an RGB frame interleaves
// three.
int samples_of(SANE_Frame format) { return format == SANE_FRAME_RGB ? 3 : 1; }

// Whether a line of the frame holds its pixels at its depth.
bool frame_is_whole(const SANE_Parameters& p) {
    if (p.pixels_per_line <= 0 || p.bytes_per_line <= 0) return false;
    if (p.depth != 1 && p.depth != 8 && p.depth != 16) return false;
    // Computed in 64 bits so that a huge announced width cannot overflow. 100 RGB pixels at depth
    // 8 make 2400 bits, so a line needs at least 300 bytes; 10 line-art pixels need 2. Longer
    // lines are accepted, as devices may pad them.
    const int64_t bits = int64_t(p.pixels_per_line) * samples_of(p.format) * p.depth;
    return (bits + 7) / 8 <= p.bytes_per_line;
}

// Sizes the block for header, colour table and pixels, and writes the header. `colours` is the
// number of 4-byte table entries, 0 for 24-bit images.
void put_header(DibBlock& dib, int width, int height, int bits, int colours, float dpi) {
    BitmapInfoHeader h{};
    h.size = kDibInfoHeaderSize;
    h.width = width;
    h.height = height;
    h.planes = 1;
    h.bit_count = uint16_t(bits);
    h.image_size = dib_row_bytes(h) * uint32_t(height);
    // Dots per inch become dots per metre, rounded to the nearest: 300 / 0.0254 is about 11811.02
    // and gives 11811. An unknown resolution of 0 stays 0.
    h.x_pels_per_meter = h.y_pels_per_meter = int32_t(dpi / 0.0254f + 0.5f);
    h.colours_used = uint32_t(colours);
    // Everything starts as zero. The callers rely on this for the padding at the end of rows and
    // for the table bytes they do not write.
    dib.assign(kDibInfoHeaderSize + size_t(colours) * 4 + h.image_size, 0);
    std::memcpy(dib.data(), &h, sizeof h);
}

// The frames of one image as a packed DIB: 1-bit line art, 8-bit grey or 24-bit colour.
DibBlock dib_of_frames(const std::vector<Frame>& frames, float dpi, TwImageInfo& info) {
    // The first frame decides width and kind of image. The list must not be empty; readImage()
    // adds at least one frame and checks that later ones have the same width.
    const SANE_Parameters& first = frames.front().parameters;
    const int width = first.pixels_per_line;
    int height = frames.front().lines();
    // Separate colour passes may end at different lines. The shortest sets the height, so no pass
    // is read beyond its data; passes of 100, 100 and 98 lines give 98.
    for (const Frame& f : frames) height = std::min(height, f.lines());
    // An empty block tells readImage() that not even one full line arrived.
    if (height <= 0) return {};
    DibBlock dib;
    const bool colour = first.format != SANE_FRAME_GRAY;
    if (!colour && first.depth == 1) {
        put_header(dib, width, height, 1, 2, dpi);
        uint8_t* table = dib.data() + kDibInfoHeaderSize;
        std::memset(table, 0xFF, 3);  // 0 white, 1 black: line-art bits as they come
        // DIB rows are padded to 4 bytes: 33 pixels take two 32-bit units, 8 bytes. The device's
        // own line length may differ, so lines are copied one at a time.
        const uint32_t rowBytes = (uint32_t(width) + 31) / 32 * 4;
        uint8_t* rows = table + 8;
        for (int y = 0; y < height; ++y)
            std::memcpy(rows + size_t(height - 1 - y) * rowBytes,
                        frames.front().bytes.data() + size_t(y) * size_t(first.bytes_per_line), (size_t(width) + 7) / 8);
        info.bitsPerPixel = 1;
        info.pixelType = TWPT_BW;
    } else if (!colour) {
        // Grey at depth 8 or 16 ends up here; sample() reduces both to one byte.
        put_header(dib, width, height, 8, 256, dpi);
        uint8_t* table = dib.data() + kDibInfoHeaderSize;
        // A grey ramp: entry i has blue, green and red all equal to i, so a sample serves directly
        // as its index.
        for (int i = 0; i < 256; ++i) table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = uint8_t(i);
        const uint32_t rowBytes = (uint32_t(width) + 3) / 4 * 4;
        // The table takes 256 entries of 4 bytes, 1024 in all.
        uint8_t* rows = table + 1024;
        for (int y = 0; y < height; ++y) {
            uint8_t* out = rows + size_t(height - 1 - y) * rowBytes;
            for (int x = 0; x < width; ++x) out[x] = frames.front().sample(y, x, false);
        }
        info.bitsPerPixel = 8;
        info.pixelType = TWPT_GRAY;
    } else {
        put_header(dib, width, height, 24, 0, dpi);
        // Three bytes a pixel, padded to a multiple of 4: 10 pixels need 30 bytes and take 32.
        const uint32_t rowBytes = (uint32_t(width) * 3 + 3) / 4 * 4;
        uint8_t* rows = dib.data() + kDibInfoHeaderSize;
        for (int y = 0; y < height; ++y) {
            uint8_t* out = rows + size_t(height - 1 - y) * rowBytes;
            // An RGB frame fills whole pixels by itself. With separate passes, each frame writes
            // only its own channel and leaves the others as they are, so the passes may come in
            // any order.
            for (const Frame& f : frames) {
                const SANE_Frame format = f.parameters.format;
                for (int x = 0; x < width; ++x) {
                    uint8_t* bgr = out + 3 * size_t(x);
                    if (format == SANE_FRAME_RGB) {
                        // The device sends red first, while a DIB pixel is stored blue, green,
                        // red.
                        bgr[2] = f.sample(y, 3 * x, false);
                        bgr[1] = f.sample(y, 3 * x + 1, false);
                        bgr[0] = f.sample(y, 3 * x + 2, false);
                    } else {
                        const int channel = format == SANE_FRAME_RED ? 2 : format == SANE_FRAME_GREEN ? 1 : 0;
                        bgr[channel] = f.sample(y, x, false);
                    }
                }
            }
        }
        info.bitsPerPixel = 24;
        info.pixelType = TWPT_RGB;
    }
    // Replaces the announced number of lines, which may be unknown or more than arrived, by the
    // height of the DIB.
    info.imageLength = height;
    return dib;
}

// The device's resolution in dots per inch, 0 when it has none to tell.
float device_resolution(SANE_Handle device) {
    // Option 0 holds the number of options, so the search starts at 1. A null descriptor marks the
    // end of the list.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* option = sane_library().get_option_descriptor(device, i);
        if (!option) return 0;
        if (!option->name || std::strcmp(option->name, SANE_NAME_SCAN_RESOLUTION) != 0) continue;
        if (option->size < SANE_Int(sizeof(SANE_Word)) || !SANE_OPTION_IS_ACTIVE(option->cap)) return 0;
        // An option may hold several words. The size is in bytes, and the extra word covers a size
        // that is no multiple of a word; the first value is the one used.
        std::vector<SANE_Word> value(size_t(option->size) / sizeof(SANE_Word) + 1);
        if (sane_library().control_option(device, i, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD) return 0;
        // SANE_Fixed keeps 16 bits of fraction: 300 dpi is held as 19660800, which is 300 * 65536.
        if (option->type == SANE_TYPE_FIXED) return float(SANE_UNFIX(value[0]));
        if (option->type == SANE_TYPE_INT) return float(value[0]);
        return 0;
    }
}

// One of the device's standard options, found by its name while it can be read and set.
struct DeviceOption {
    // The number that control_option() needs; the descriptor alone does not identify the option.
    SANE_Int index = 0;
    // Belongs to the SANE backend and is not freed here. It must not be used after the device is
    // closed.
    const SANE_Option_Descriptor* descriptor = nullptr;
    explicit operator bool() const { return descriptor != nullptr; }
    const SANE_Option_Descriptor* operator->() const { return descriptor; }
};

// Gives an empty result when the option is missing, inactive or not settable, so callers have one
// test for all three. The index is valid only for this device.
DeviceOption find_option(SANE_Handle device, const char* name) {
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* option = sane_library().get_option_descriptor(device, i);
        if (!option) return {};
        if (!option->name || std::strcmp(option->name, name) != 0) continue;
        if (!SANE_OPTION_IS_ACTIVE(option->cap) || !SANE_OPTION_IS_SETTABLE(option->cap)) return {};
        return {i, option};
    }
}

// Besides the type, the size must hold at least one word, because the first word is what gets
// read.
bool is_number(const SANE_Option_Descriptor& d) {
    return (d.type == SANE_TYPE_INT || d.type == SANE_TYPE_FIXED) && d.size >= SANE_Int(sizeof(SANE_Word));
}
double number_of(const SANE_Option_Descriptor& d, SANE_Word w) {
    return d.type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
}
SANE_Word word_of(const SANE_Option_Descriptor& d, double v) {
    return d.type == SANE_TYPE_FIXED ? SANE_FIX(v) : SANE_Word(std::lround(v));
}

// Leaves `value` untouched on failure. An empty option is accepted and simply fails, so the result
// of find_option() can be passed straight in.
bool read_number(SANE_Handle device, const DeviceOption& o, double& value) {
    if (!o || !is_number(*o.descriptor)) return false;
    std::vector<SANE_Word> words(size_t(o.descriptor->size) / sizeof(SANE_Word) + 1);
    if (sane_library().control_option(device, o.index, SANE_ACTION_GET_VALUE, words.data(), nullptr) != SANE_STATUS_GOOD)
        return false;
    value = number_of(*o.descriptor, words[0]);
    return true;
}

// The range a number option takes; false when it takes any value or a list.
bool range_of(const DeviceOption& o, double& low, double& high) {
    // The option must not be empty: the descriptor is used unchecked. readSettings() calls this
    // only after read_number() has succeeded on the same option.
    if (o.descriptor->constraint_type != SANE_CONSTRAINT_RANGE || !o.descriptor->constraint.range) return false;
    low = number_of(*o.descriptor, o.descriptor->constraint.range->min);
    high = number_of(*o.descriptor, o.descriptor->constraint.range->max);
    return low <= high;
}

}  // namespace

CTwainClient::CTwainClient() = default;

CTwainClient::~CTwainClient() { closeManager(); }

// Fills in the program's own identity, not that of a device.
void CTwainClient::getIdentity() {
    m_appIdentity = TwIdentity{};
    m_appIdentity.id = 0;
    m_appIdentity.version = {3, 5, 13, 1, "3.5"};  // English (USA)
    m_appIdentity.protocolMajor = 1;
    m_appIdentity.protocolMinor = 8;
    m_appIdentity.supportedGroups = 3;  // control and image
    m_appIdentity.manufacturer = "Zelvik";
    m_appIdentity.productFamily = "Generic";
    m_appIdentity.productName = "Twain Test";
}

// Always returns false, so callers can end with "return fail(...)". The code and status are stored
// before the message box opens, and an empty message opens none. With kStatusGood the status text
// stays empty.
bool CTwainClient::fail(uint16_t code, int status, const std::string& message) {
    m_returnCode = code;
    m_status = {status, status == kStatusGood ? std::string() : reason(status)};
    if (!message.empty()) message_box_ok(message);
    return false;
}

bool CTwainClient::initTwain(void* parent) {
    // A second call changes nothing, so sane_init() is not repeated while the manager is open.
    if (m_managerOpen) return true;
    m_appIdentity = TwIdentity{};
    if (!parent) return fail(TWRC_FAILURE, kStatusGood, "");
    m_parent = parent;
    getIdentity();
    SANE_Int version = 0;
    // Must come before the first call through the table, whose pointers may be null when the load
    // failed.
    if (!sane_library().ok) return fail(TWRC_FAILURE, SANE_STATUS_UNSUPPORTED, "");
    const SANE_Status status = sane_library().init(&version, nullptr);
    if (status != SANE_STATUS_GOOD) return fail(TWRC_FAILURE, status, "");
    m_managerOpen = true;
    m_returnCode = TWRC_SUCCESS;
    m_status = {};
    return true;
}

std::vector<TwIdentity> CTwainClient::listSources() {
    std::vector<TwIdentity> out;
    if (!m_managerOpen) return out;
    const SANE_Device** devices = nullptr;
    // SANE_FALSE asks for network devices as well as local ones. The list belongs to SANE and
    // lasts only until the next such call, so its contents are carried over into identities.
    const SANE_Status status = sane_library().get_devices(&devices, SANE_FALSE);
    if (status != SANE_STATUS_GOOD || !devices) {
        fail(TWRC_FAILURE, status, "");
        return out;
    }
    // The array ends with a null pointer. Ids count from 1 in list order, so a device's id can
    // change from one listing to the next.
    for (uint32_t i = 0; devices[i]; ++i) {
        const SANE_Device& d = *devices[i];
        TwIdentity id;
        id.id = i + 1;
        id.version.info = d.type ? d.type : "";
        id.manufacturer = d.vendor ? d.vendor : "";
        id.productFamily = d.model ? d.model : "";
        // SANE's device name, the string openSource() passes to sane_open(). It is also what tells
        // one source from another; the id is not compared.
        id.productName = d.name ? d.name : "";
        out.push_back(std::move(id));
    }
    return out;
}

// Takes the first device listed. It only records the choice and opens nothing.
bool CTwainClient::getDefaultSource() {
    const std::vector<TwIdentity> sources = listSources();
    if (sources.empty()) return fail(TWRC_FAILURE, m_status.conditionCode, "");
    m_sourceIdentity = sources.front();
    m_sourceChosen = true;
    m_returnCode = TWRC_SUCCESS;
    return true;
}

// Returns true whenever a source is open, even if the device offers none of these options. The
// has... flags tell the caller which groups are usable.
bool CTwainClient::readSettings(ScanSettings& settings) {
    settings = ScanSettings{};
    if (!m_sourceOpen || !m_device) return false;
    SANE_Handle device = handle_of(m_device);
    if (const DeviceOption mode = find_option(device, SANE_NAME_SCAN_MODE);
        mode && mode->type == SANE_TYPE_STRING && mode->size > 0 &&
        mode->constraint_type == SANE_CONSTRAINT_STRING_LIST && mode->constraint.string_list) {
        for (const SANE_String_Const* m = mode->constraint.string_list; *m; ++m) settings.modes.push_back(*m);
        // One byte beyond the option's size keeps the text terminated even if the device fills the
        // whole buffer.
        std::vector<char> value(size_t(mode->size) + 1, '\0');
        if (sane_library().control_option(device, mode.index, SANE_ACTION_GET_VALUE, value.data(), nullptr) ==
            SANE_STATUS_GOOD) {
            settings.mode = value.data();
            settings.hasMode = !settings.modes.empty();
        }
    }
    if (const DeviceOption resolution = find_option(device, SANE_NAME_SCAN_RESOLUTION);
        read_number(device, resolution, settings.resolution)) {
        const SANE_Option_Descriptor& d = *resolution.descriptor;
        if (d.constraint_type == SANE_CONSTRAINT_WORD_LIST && d.constraint.word_list) {
            // Element 0 of a SANE word list is the count and the values follow: {3, 100, 300, 600}
            // yields 100, 300 and 600.
            for (SANE_Int i = 1; i <= d.constraint.word_list[0]; ++i)
                settings.resolutions.push_back(number_of(d, d.constraint.word_list[i]));
            settings.hasResolution = !settings.resolutions.empty();
        } else {
            // Without a list only a range counts. An option that accepts any value leaves
            // hasResolution false, although its current value has been read.
            settings.hasResolution = range_of(resolution, settings.resolutionMin, settings.resolutionMax);
        }
    }
    const DeviceOption corners[4] = {find_option(device, SANE_NAME_SCAN_TL_X), find_option(device, SANE_NAME_SCAN_TL_Y),
                                     find_option(device, SANE_NAME_SCAN_BR_X), find_option(device, SANE_NAME_SCAN_BR_Y)};
    double* values[4] = {&settings.left, &settings.top, &settings.right, &settings.bottom};
    bool area = true;
    // The area is all or nothing: after the first corner that cannot be read the rest are not
    // asked for, and the values already read are cleared below.
    for (int k = 0; k < 4; ++k) area = area && read_number(device, corners[k], *values[k]);
    // The limits come from the bottom right corner's options: index 0 is horizontal, index 1
    // vertical.
    area = area && range_of(corners[2], settings.areaMin[0], settings.areaMax[0]) &&
           range_of(corners[3], settings.areaMin[1], settings.areaMax[1]);
    settings.hasArea = area;
    settings.areaInPixels = area && corners[2]->unit == SANE_UNIT_PIXEL;
    if (!area) settings.left = settings.top = settings.right = settings.bottom = 0;
    return true;
}

void CTwainClient::setScanSettings(const ScanSettings& settings) {
    m_settings = settings;
    // Settings belong to the open device. Given without one, they are stored but not applied, and
    // opening or closing a source clears the flag.
    m_haveSettings = m_sourceOpen;
}

bool CTwainClient::applySettings() {
    // Nothing to apply counts as success, and the device keeps its own values.
    if (!m_haveSettings || !m_device) return true;
    SANE_Handle device = handle_of(m_device);
    // Reports the refused option by name and returns false through fail(), so the lambdas below
    // can pass its result on.
    auto refused = [&](const char* name, SANE_Status status) {
        return fail(TWRC_FAILURE, status, std::string("扫描仪不接受这个设置 (") + name + "): " + reason(status));
    };
    // The mode first: it may change which resolutions and areas the device offers.
    if (m_settings.hasMode) {
        if (const DeviceOption mode = find_option(device, SANE_NAME_SCAN_MODE); mode && mode->type == SANE_TYPE_STRING) {
            // A backend may write the accepted value back, so the buffer has at least the option's
            // size. It is also one byte longer than the text at least, and the zero fill
            // terminates it.
            std::vector<char> value(std::max<size_t>(size_t(mode->size), m_settings.mode.size() + 1), '\0');
            std::memcpy(value.data(), m_settings.mode.data(), m_settings.mode.size());
            const SANE_Status status =
                sane_library().control_option(device, mode.index, SANE_ACTION_SET_VALUE, value.data(), nullptr);
            if (status != SANE_STATUS_GOOD) return refused(SANE_NAME_SCAN_MODE, status);
        }
    }
    // Looks the option up anew each time, because setting one may change or disable others. A
    // missing or non-numeric option is passed over as success; only a refusal by the device ends
    // acquire().
    auto setNumber = [&](const char* name, double value) {
        const DeviceOption o = find_option(device, name);
        if (!o || !is_number(*o.descriptor)) return true;
        // Every word of an option with several values gets the same number.
        std::vector<SANE_Word> words(size_t(o.descriptor->size) / sizeof(SANE_Word) + 1, word_of(*o.descriptor, value));
        const SANE_Status status = sane_library().control_option(device, o.index, SANE_ACTION_SET_VALUE, words.data(), nullptr);
        return status == SANE_STATUS_GOOD || refused(name, status);
    };
    if (m_settings.hasResolution && !setNumber(SANE_NAME_SCAN_RESOLUTION, m_settings.resolution)) return false;
    if (m_settings.hasArea) {
        const std::pair<const char*, double> corners[4] = {{SANE_NAME_SCAN_TL_X, m_settings.left},
                                                           {SANE_NAME_SCAN_TL_Y, m_settings.top},
                                                           {SANE_NAME_SCAN_BR_X, m_settings.right},
                                                           {SANE_NAME_SCAN_BR_Y, m_settings.bottom}};
        for (const auto& [name, value] : corners)
            if (!setNumber(name, value)) return false;
    }
    return true;
}

// Accepts the preselected source without asking. The result is an index into the list; a negative
// one means cancelled.
int CTwainClient::userSelect(const std::vector<TwIdentity>&, int current) { return current; }

bool CTwainClient::selectSource() {
    if (!m_managerOpen) return fail(TWRC_FAILURE, kStatusGood, "");
    // Kept before the identity is cleared, so that the source used last can be preselected. If it
    // is no longer listed, the first one is.
    const std::string previous = m_sourceIdentity.productName;
    m_sourceIdentity = TwIdentity{};
    const std::vector<TwIdentity> sources = listSources();
    if (sources.empty()) {
        m_sourceChosen = false;
        return fail(TWRC_FAILURE, m_status.conditionCode, "没有找到扫描仪或相机。");
    }
    int current = 0;
    if (m_sourceChosen)
        for (size_t i = 0; i < sources.size(); ++i)
            if (sources[i].productName == previous) current = int(i);
    m_sourceChosen = true;  // the default, until the user chooses
    const int chosen = userSelect(sources, current);
    // The choice may have opened the devices it showed the settings of: only the chosen one stays.
    if (m_sourceOpen && (chosen < 0 || chosen >= int(sources.size()) ||
                         m_sourceIdentity.productName != sources[size_t(chosen)].productName))
        closeSource();
    if (chosen < 0 || chosen >= int(sources.size())) {
        // A cancelled choice scans nothing, from no source.
        m_sourceChosen = false;
        // Tells a cancelled choice from a failure, as both return false.
        m_returnCode = TWRC_CANCEL;
        return false;
    }
    m_sourceIdentity = sources[size_t(chosen)];
    m_returnCode = TWRC_SUCCESS;
    return true;
}

bool CTwainClient::openSource(const TwIdentity* identity) {
    if (identity) {
        // Only one device is held at a time, so a different name closes the old one first. The
        // same name keeps the open device and its settings.
        if (m_sourceOpen && identity->productName != m_sourceIdentity.productName) closeSource();
        m_sourceIdentity = *identity;
        m_sourceChosen = true;
    }
    if (m_sourceOpen) return true;
    if (!m_managerOpen) return fail(TWRC_FAILURE, kStatusGood, "");
    // Without an earlier choice the first device found is used.
    if (!m_sourceChosen || m_sourceIdentity.productName.empty()) {
        if (!getDefaultSource()) return fail(TWRC_FAILURE, m_status.conditionCode, "没有找到扫描仪或相机。");
    }
    SANE_Handle device = nullptr;
    const SANE_Status status = sane_library().open(m_sourceIdentity.productName.c_str(), &device);
    if (status != SANE_STATUS_GOOD || !device)
        return fail(TWRC_FAILURE, status,
                    "不能打开扫描仪 " + m_sourceIdentity.productName + ": " + reason(status));
    m_device = device;
    m_sourceOpen = true;
    // Settings made for a device opened earlier must not reach this one.
    m_haveSettings = false;
    m_returnCode = TWRC_SUCCESS;
    return true;
}

// Accepts every image. The answer is asked for after the scan has started but before any pixel
// data is read.
int CTwainClient::shouldTransfer(const TwImageInfo&) { return kTransferImage; }

bool CTwainClient::canClose() { return true; }

bool CTwainClient::enableSource() {
    // Refuses a second transfer while one is running.
    if (!m_sourceOpen || m_sourceEnabled) return false;
    m_sourceEnabled = true;
    m_modalUi = 0;  // a SANE device has no window of its own
    return true;
}

bool CTwainClient::disableSource() {
    if (!m_sourceEnabled) return false;
    // Ends a scan in progress. When this happens during message dispatch, readImage() sees the
    // cleared flag after its next dispatch and gives up.
    if (m_device) sane_library().cancel(handle_of(m_device));
    m_sourceEnabled = false;
    m_returnCode = TWRC_SUCCESS;
    return true;
}

void CTwainClient::closeSource() {
    if (!m_sourceOpen) return;
    // The scan is cancelled before its handle is closed.
    disableSource();
    if (m_device) sane_library().close(handle_of(m_device));
    m_device = nullptr;
    m_sourceOpen = false;
    m_haveSettings = false;
}

void CTwainClient::closeManager() {
    if (!m_managerOpen) return;
    // The device must be closed while SANE is still initialised; sane_exit() comes last.
    closeSource();
    sane_library().exit();
    m_managerOpen = false;
}

// True means that the transfer ran, not that an image arrived: after a failed scan the result is
// in m_returnCode and m_status.
bool CTwainClient::acquire(int count) {
    if (m_sourceEnabled) return false;  // a transfer is under way
    if (!m_sourceOpen && !openSource(nullptr)) return false;
    // A flatbed has no end of pending images: "all" would scan again without end.
    m_transferCount = count < 1 ? 1 : count;
    // Options are set before the scan starts. After a refusal the source stays open, so other
    // settings can be tried.
    if (!applySettings()) return false;
    if (!enableSource()) return false;
    transferImages();
    // The source is done and asks to be closed.
    if (m_sourceOpen && canClose()) closeSource();
    return true;
}

void CTwainClient::transferImages() {
    SANE_Handle device = handle_of(m_device);
    // Counts the images still wanted. Skipped ones count as done too.
    int pending = m_transferCount;
    bool failed = false;
    ui_services().waitSetCaption("扫描照片");
    ui_services().waitSetText("正在从 " + m_sourceIdentity.productName + " 扫描...");
    ui_services().waitSetProgress(0);
    ui_services().waitShow(true);
    const float dpi = device_resolution(device);  // options cannot be read while scanning
    // m_sourceEnabled is tested again each round, since the source may have been disabled while an
    // image was handled.
    while (pending > 0 && m_sourceEnabled && !failed) {
        SANE_Status status = sane_library().start(device);
        // Running out of paper is an error only before the first image. With 5 wanted and 3
        // sheets, the fourth start finds pending at 2 and ends the loop without a message.
        if (status == SANE_STATUS_NO_DOCS && pending < m_transferCount) break;  // the feeder is empty
        if (status != SANE_STATUS_GOOD) {
            // The wait window is hidden before a message box may open.
            ui_services().waitShow(false);
            if (status != SANE_STATUS_CANCELLED) fail(TWRC_FAILURE, status, "扫描仪不能开始扫描: " + reason(status));
            failed = true;
            break;
        }
        SANE_Parameters p{};
        status = sane_library().get_parameters(device, &p);
        if (status != SANE_STATUS_GOOD || !frame_is_whole(p)) {
            ui_services().waitShow(false);
            fail(TWRC_FAILURE, status, "扫描仪送来的图像格式不能读取.");
            failed = true;
            break;
        }
        TwImageInfo info;
        info.imageWidth = p.pixels_per_line;
        // SANE gives -1 when the length is not known in advance, as with hand scanners.
        // shouldTransfer() therefore may see a negative length; the real one is filled in after
        // reading.
        info.imageLength = p.lines;
        info.samplesPerPixel = int16_t(p.format == SANE_FRAME_GRAY ? 1 : 3);
        // The depth as the device sends it, whereas bitsPerPixel describes the DIB: 16-bit grey is
        // reported as 16 here and 8 there.
        info.bitsPerSample = int16_t(p.depth);
        info.bitsPerPixel = int16_t(p.format == SANE_FRAME_GRAY ? (p.depth == 1 ? 1 : 8) : 24);
        info.pixelType = p.format == SANE_FRAME_GRAY ? (p.depth == 1 ? TWPT_BW : TWPT_GRAY) : TWPT_RGB;
        info.xResolution = info.yResolution = dpi;
        const int decision = shouldTransfer(info);
        if (decision == kSkipImage) {
            // The scan has already started, so it must be cancelled before the next start.
            sane_library().cancel(device);
            --pending;
            continue;
        }
        if (decision != kTransferImage) {  // cancel all, and any answer not known
            sane_library().cancel(device);
            break;
        }
        DibBlock dib;
        if (!readImage(info, dib)) {
            failed = true;
            break;
        }
        // Set before the image is handed over, so that OnTwainImage() already finds the transfer
        // marked as done.
        m_returnCode = TWRC_XFERDONE;
        OnTwainImage(dib, info);
        --pending;
    }
    ui_services().waitShow(false);
    sane_library().cancel(device);
    m_sourceEnabled = false;
    // A device that failed mid-scan may be gone: it is opened afresh next time.
    if (failed) closeSource();
}

// Expects a scan already started by transferImages(). Each round of the outer loop reads one frame
// to its end and starts the next until the device marks the last. `dib` is filled only when all
// frames are in.
bool CTwainClient::readImage(TwImageInfo& info, DibBlock& dib) {
    SANE_Handle device = handle_of(m_device);
    std::vector<Frame> frames;
    std::vector<uint8_t> chunk(kReadChunk);
    for (;;) {
        Frame frame;
        if (sane_library().get_parameters(device, &frame.parameters) != SANE_STATUS_GOOD || !frame_is_whole(frame.parameters)) {
            ui_services().waitShow(false);
            return fail(TWRC_FAILURE, SANE_STATUS_INVAL, "扫描仪送来的图像格式不能读取.");
        }
        // Further frames are allowed only as single-colour passes of the same width, which is what
        // dib_of_frames() needs to put them together.
        if (!frames.empty() && (frame.parameters.pixels_per_line != frames.front().parameters.pixels_per_line ||
                                frame.parameters.format == SANE_FRAME_GRAY || frame.parameters.format == SANE_FRAME_RGB)) {
            ui_services().waitShow(false);
            return fail(TWRC_FAILURE, SANE_STATUS_INVAL, "扫描仪送来的图像格式不能读取.");
        }
        // 0 stands for an unknown length: nothing is reserved and no progress is shown, and the
        // size is limited only by the check on each chunk.
        const int64_t expected = frame.parameters.lines > 0
                                     ? int64_t(frame.parameters.lines) * frame.parameters.bytes_per_line
                                     : 0;
        if (expected > kMaxScanBytes) {
            ui_services().waitShow(false);
            sane_library().cancel(device);
            return fail(TWRC_FAILURE, SANE_STATUS_NO_MEM, "扫描的图像太大, 不能读入.");
        }
        try {
            frame.bytes.reserve(size_t(expected));
        } catch (const std::bad_alloc&) {
            ui_services().waitShow(false);
            sane_library().cancel(device);
            return fail(TWRC_FAILURE, SANE_STATUS_NO_MEM, "没有足够的内存来读入扫描的图像.");
        }
        for (;;) {
            SANE_Int got = 0;
            const SANE_Status status = sane_library().read(device, chunk.data(), SANE_Int(chunk.size()), &got);
            // The normal end of a frame, not an error.
            if (status == SANE_STATUS_EOF) break;
            if (status != SANE_STATUS_GOOD) {
                ui_services().waitShow(false);
                sane_library().cancel(device);
                if (status == SANE_STATUS_CANCELLED) return fail(TWRC_CANCEL, status, "");
                return fail(TWRC_FAILURE, status, "扫描中断: " + reason(status));
            }
            // Checked again while reading, because the length may be unknown or the device may
            // send more than it announced.
            if (int64_t(frame.bytes.size()) + got > kMaxScanBytes) {
                ui_services().waitShow(false);
                sane_library().cancel(device);
                return fail(TWRC_FAILURE, SANE_STATUS_NO_MEM, "扫描的图像太大, 不能读入.");
            }
            frame.bytes.insert(frame.bytes.end(), chunk.data(), chunk.data() + std::max<SANE_Int>(got, 0));
            // Multiplied in 64 bits before dividing: 65536 of 200000 bytes show as 32 percent.
            if (expected > 0) ui_services().waitSetProgress(int(int64_t(frame.bytes.size()) * 100 / expected));
            ui_services().pumpMessages();
            if (!m_sourceEnabled) {  // closed while the messages were dispatched
                sane_library().cancel(device);
                return fail(TWRC_CANCEL, SANE_STATUS_CANCELLED, "");
            }
        }
        // Read before the frame is moved into the list.
        const bool last = frame.parameters.last_frame;
        frames.push_back(std::move(frame));
        if (last) break;
        // SANE wants a new start for each further frame of the same image.
        const SANE_Status status = sane_library().start(device);
        if (status != SANE_STATUS_GOOD) {
            ui_services().waitShow(false);
            return fail(TWRC_FAILURE, status, "扫描中断: " + reason(status));
        }
    }
    // Also corrects `info` to the pixel format and height of the finished DIB, which
    // OnTwainImage() then receives.
    dib = dib_of_frames(frames, info.xResolution, info);
    if (dib.empty()) {
        ui_services().waitShow(false);
        return fail(TWRC_FAILURE, SANE_STATUS_INVAL, "扫描仪没有送来图像.");
    }
    return true;
}
