// CTwainClient: one scanner connection, in the shape of a TWAIN client (identities, the source
// manager and a source, enabling, the transfer loop with its three hooks), carried out over SANE.
//
// SANE is the source manager: initTwain starts it (sane_init), its devices are the sources.
// A SANE device has no user interface of its own, so a source is ready as soon as it is enabled:
// acquire runs the transfer loop at once on the calling thread (showing the wait window with the
// progress), and once the images are through the source asks to be closed, which the close-request
// hook allows or not. The settings a TWAIN source's own window would take (mode, resolution,
// area) are read from the open device and kept for its next scan (readSettings, setScanSettings),
// so the choice of source can show and change them. Every image is handed to the receiver as a packed DIB (platform/dib_block.h):
// line art as 1 bit (black and white table), grey as 8 bits (grey table), colour as 24 bits,
// 16-bit samples cut to their high byte, three-pass frames put together.
//
// Failures of the manager or of a device are shown through ui_services with SANE's own reason and
// leave the call false; a cancelled choice of source shows nothing. UI thread only; one client at a
// time may have the manager open in a process (SANE is process-wide).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dib_block.h"

// Return codes kept from the last operation.
enum TwReturnCode : uint16_t {
    TWRC_SUCCESS = 0,
    TWRC_FAILURE = 1,
    TWRC_CHECKSTATUS = 2,
    TWRC_CANCEL = 3,
    TWRC_XFERDONE = 6,
};

// Pixel types of the image information.
enum TwPixelType : int16_t { TWPT_BW = 0, TWPT_GRAY = 1, TWPT_RGB = 2 };

struct TwVersion {
    uint16_t majorNum = 0;
    uint16_t minorNum = 0;
    uint16_t language = 0;
    uint16_t country = 0;
    std::string info;
};

// An application or a source. For a source: the SANE device name is the product name, its vendor
// the manufacturer, its model the product family, its type the version information.
struct TwIdentity {
    uint32_t id = 0;
    TwVersion version;
    uint16_t protocolMajor = 0;
    uint16_t protocolMinor = 0;
    uint32_t supportedGroups = 0;
    std::string manufacturer;
    std::string productFamily;
    std::string productName;
};

// What the source says of the image it is about to transfer.
struct TwImageInfo {
    float xResolution = 0;  // dots per inch; 0 when the device does not say
    float yResolution = 0;
    int32_t imageWidth = 0;
    int32_t imageLength = 0;  // -1 while a hand scanner does not know it
    int16_t samplesPerPixel = 0;
    int16_t bitsPerSample = 0;  // as the device delivers them (1, 8 or 16)
    int16_t bitsPerPixel = 0;   // of the DIB handed over (1, 8 or 24)
    int16_t pixelType = TWPT_GRAY;
};

// The last status: the SANE status of the failure (0 = good) and its text.
struct TwStatus {
    int conditionCode = 0;
    std::string text;
};

// The settings of a source that a scan takes, each where the device offers it (and may change
// it): its mode, its resolution in dots per inch and its scan area (left, top, right, bottom),
// in millimetres or, for a device that counts them so, in pixels.
struct ScanSettings {
    bool hasMode = false;
    std::vector<std::string> modes;
    std::string mode;
    bool hasResolution = false;
    std::vector<double> resolutions;  // the values it takes; empty when it takes a range
    double resolutionMin = 0;
    double resolutionMax = 0;
    double resolution = 0;
    bool hasArea = false;
    bool areaInPixels = false;
    double areaMin[2] = {0, 0};  // across, down
    double areaMax[2] = {0, 0};
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// Answers of the transfer decision hook.
enum TwTransferDecision { kTransferImage = 0, kSkipImage = 1, kCancelAll = 2 };

class CTwainClient {
public:
    CTwainClient();
    virtual ~CTwainClient();
    CTwainClient(const CTwainClient&) = delete;
    CTwainClient& operator=(const CTwainClient&) = delete;

    // Starts the manager for a parent window (any non-null handle); true when it runs (at once
    // when it already does). A null parent gives false.
    bool initTwain(void* parent);
    bool isManagerLoaded() const { return m_managerOpen; }

    // Fills the application identity.
    virtual void getIdentity();
    // The source to scan from: without one chosen, the default (the first device) first; then
    // the user's choice (userSelect). True when a source is chosen; false when there is no device
    // (after a message) or the user cancels.
    virtual bool selectSource();
    // Opens the given source, or the chosen one (the default when none is); false after a message.
    virtual bool openSource(const TwIdentity* identity = nullptr);
    // Before each image: transfer it, skip it, or cancel every pending one.
    virtual int shouldTransfer(const TwImageInfo& info);
    virtual bool disableSource();
    // The source asks to be closed; true lets it.
    virtual bool canClose();
    // Each transferred image; the block is the receiver's to copy, it is freed after the call.
    virtual void OnTwainImage(const DibBlock& dib, const TwImageInfo& info) = 0;
    // The choice among the devices (the index of `current` proposed); -1 when cancelled. Without a
    // user interface the proposed one is taken.
    virtual int userSelect(const std::vector<TwIdentity>& sources, int current);

    // Opens the source when needed, sets the transfer count (below 1: one image), enables the
    // source and transfers. True when the source was enabled.
    bool acquire(int count);
    // Closing the source (disabled first) and the manager (the source first); each only while open.
    void closeSource();
    void closeManager();

    bool sourceChosen() const { return m_sourceChosen; }
    bool sourceOpen() const { return m_sourceOpen; }
    bool sourceEnabled() const { return m_sourceEnabled; }
    int transferCount() const { return m_transferCount; }
    uint16_t lastReturnCode() const { return m_returnCode; }
    const TwStatus& lastStatus() const { return m_status; }
    const TwIdentity& appIdentity() const { return m_appIdentity; }
    const TwIdentity& sourceIdentity() const { return m_sourceIdentity; }
    // The devices the manager lists now (empty without the manager).
    std::vector<TwIdentity> listSources();
    // The open source's settings as it holds them now; false when no source is open.
    bool readSettings(ScanSettings& settings);
    // Settings the next scan from the open source takes (they go with the source when it closes).
    void setScanSettings(const ScanSettings& settings);

private:
    bool enableSource();
    bool getDefaultSource();
    void transferImages();
    // One image of the started scan as a DIB, its information completed; false after a message
    // (or quietly when cancelled).
    bool readImage(TwImageInfo& info, DibBlock& dib);
    bool fail(uint16_t code, int status, const std::string& message);
    // The kept settings into the device; false after a message when it refuses one.
    bool applySettings();

    void* m_device = nullptr;  // the open SANE handle
    TwIdentity m_appIdentity;
    TwIdentity m_sourceIdentity;
    TwStatus m_status;
    uint16_t m_returnCode = TWRC_FAILURE;
    void* m_parent = nullptr;
    bool m_sourceChosen = false;
    bool m_managerOpen = false;
    bool m_sourceOpen = false;
    bool m_sourceEnabled = false;
    int m_modalUi = 1;
    int m_transferCount = -1;
    bool m_haveSettings = false;
    ScanSettings m_settings;
};
