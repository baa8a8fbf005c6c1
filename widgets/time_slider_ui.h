// The time ruler: a self-drawn track bar over a floating-point range (seconds) whose thumbs are a
// list of objects kept in ascending value order, with the keyframe times marked on it. The
// keyframe animation dialog (owner kind 2) and the simulation replay dialog (owner kind 1) read
// the dragged time back through CTimeRulerOwner.
#pragma once

#include "widgets/info_tip_wnd.h"

#include <wx/control.h>
#include <wx/timer.h>

#include <vector>

class CTimeSlider;
class wxDC;

// floor(x * 10^n + 0.5) / 10^n as a float: every time typed, spun or dragged on the timeline.
float round_to_decimals(float x, int n);

// What the ruler needs of the dialog that owns it, and what the insert-time and delete-keyframes
// dialogs need of the keyframe animation dialog.
class CTimeRulerOwner {
public:
    virtual ~CTimeRulerOwner() = default;
    virtual CTimeSlider& TimeSlider() = 0;
    // Kind 2: the current time; kind 1: the frame index (the whole-number part).
    virtual void SetTimeFromSlider(float value) = 0;
    // Shows the owner's fields (the keyframe dialog applies the shown time).
    virtual void ShowFields() = 0;
    // The key marks are rebuilt from every character, object and the camera.
    virtual void RefreshAllKeyMarks() {}
    // Kind 1: the replay dialog shows its current frame.
    virtual void ShowCurrentFrame() {}
};

// Sent to the parent after a thumb was dropped or its value edited: id = the slider's id,
// GetInt() = kThumbChangedCode.
wxDECLARE_EVENT(EVT_TIME_SLIDER_NOTIFY, wxCommandEvent);

class CSliderThumb {
public:
    virtual ~CSliderThumb() = default;
    float m_value = -1.0f;
    wxRect m_body;
    wxRect m_pointLeft;
    wxRect m_pointRight;
};

class CTimeSlider : public wxControl {
public:
    // Style flags.
    enum : int {
        kFillSegments = 0x001,
        kDrawLabels = 0x002,
        kWholeLabels = 0x004,
        kValueText = 0x008,
        kRemoveOnDropOutside = 0x010,
        kHoldBetweenNeighbours = 0x020,
        kChooseSegmentColour = 0x040,
        kEditThumbValue = 0x080,
        kReversed = 0x100,
        kFocusRect = 0x200,
    };
    // Track bar styles (the layout's side of the ticks).
    enum : long {
        kHorizontal = 0,
        kVertical = 1,
        kTicksTopLeft = 2,   // ticks on the top (horizontal) or left (vertical)
        kTicksBoth = 4,
    };
    // Orientation: 0 horizontal ticks below, 1 vertical ticks right, 2 horizontal ticks on top,
    // 3 vertical ticks left.
    enum { kOwnerNone = 0, kOwnerReplay = 1, kOwnerKeyframe = 2 };
    static constexpr int kThumbChangedCode = 4;
    static constexpr int kMaxKeyMarks = 2000;
    static constexpr int kHoverTimerId = 2;
    static constexpr int kHoverDelay = 1000;
    // The control's own integer range: its tick count follows from the tick frequency.
    static constexpr int kControlRange = 100;

    explicit CTimeSlider(int styleFlags = 0);
    CTimeSlider(wxWindow* parent, wxWindowID id, int styleFlags, long trackStyle = kTicksTopLeft,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(320, 48));
    ~CTimeSlider() override;
    bool Create(wxWindow* parent, wxWindowID id, long trackStyle = kTicksTopLeft,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(320, 48));

    void setOwner(int kind, CTimeRulerOwner* owner) { m_ownerKind = kind; m_owner = owner; }
    int ownerKind() const { return m_ownerKind; }

    // colours: at least count + 1 entries are taken (fewer when fewer are given); flags -1 keeps
    // the flags.
    void setup(float start, float end, int tickFrequency, int count, const float* values,
               const std::vector<wxColour>& colours, int flags = -1);
    bool setRange(float start, float end, int count = 0, const float* values = nullptr);
    void setPosition(float t);
    float getPosition() const;
    float getRangeStart() const { return m_rangeStart; }
    float getRangeEnd() const { return m_rangeEnd; }

    int insertThumb(CSliderThumb* thumb);
    bool removeThumb(CSliderThumb* thumb);
    void deleteAllThumbs();
    void clear();
    int getThumbCount() const { return static_cast<int>(m_thumbs.size()); }
    int getThumbValues(float* values) const;
    CSliderThumb* thumbAt(const wxPoint& p) const;
    const std::vector<CSliderThumb*>& thumbs() const { return m_thumbs; }

    void addKeyMark(float t);
    void clearKeyMarks() { m_keyMarkCount = 0; }
    int keyMarkCount() const { return m_keyMarkCount; }
    float keyMark(int i) const { return m_keyMarks[i]; }

    int styleFlags() const { return m_styleFlags; }
    int orientation() const { return m_orientation; }
    int tickCount() const { return m_tickCount; }
    const std::vector<wxColour>& segmentColours() const { return m_segmentColours; }
    int maximumThumbs() const { return m_maxThumbs; }
    bool multiDrag() const { return m_multiDrag; }
    bool dragging() const { return m_capturedThumb != nullptr; }

    // Geometry, along the ruler: the usable channel's start and (signed) length, pixel of a value,
    // value (rounded to 0.1) of a pixel, and the place of a key mark.
    int channelStart() const;
    int channelLength() const;
    int pixelOf(float v) const;
    float valueOfPixel(int p) const;
    int keyMarkPixel(float t) const;
    // The control's channel and thumb rectangles in client pixels.
    wxRect channelRect() const;
    wxRect thumbBandRect() const;
    // Lays the thumbs out when the range changed (removing those outside it).
    void layoutIfStale();

    // Draws the whole control as its paint handler does.
    void Draw(wxDC& dc);
    // The value text the hover timer formats for the thumb under the cursor ("" when none).
    void OnHoverTimer();
    const wxString& valueText() const { return m_valueText; }
    CInfoTipWnd& valueTip() { return m_valueTip; }

protected:
    // The value dialog of a right click on a thumb; false when cancelled.
    virtual bool AskThumbValue(float& value, float lower, float upper);
    // The colour chooser of a right click on a segment; false when cancelled.
    virtual bool AskSegmentColour(wxColour& colour);
    wxSize DoGetBestSize() const override { return wxSize(320, 48); }

private:
    void init(int styleFlags);
    void layoutThumb(CSliderThumb* thumb) const;
    // A new thumb at `value`, laid out and inserted.
    CSliderThumb* addThumb(float value);
    void notifyParent();
    void writeThroughToOwner();
    int alongOf(const wxPoint& p) const;
    int acrossOf(const wxPoint& p) const;
    wxPoint toDevice(int along, int across) const;
    wxRect toDevice(const wxRect& canonical) const;
    wxSize clientSize() const;
    int alongExtent() const;
    int acrossExtent() const;
    int thumbIndex(const CSliderThumb* thumb) const;
    bool inChannel(const wxPoint& p) const;
    wxRect thumbArea(const CSliderThumb* thumb) const;
    wxString format(const char* fmt, double v) const;
    void refreshRect(const wxRect& r);
    void repaintNow();

    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnFocus(wxFocusEvent& event);

    std::vector<CSliderThumb*> m_thumbs;
    CSliderThumb* m_newThumb = nullptr;
    CSliderThumb* m_capturedThumb = nullptr;
    CSliderThumb* m_editedThumb = nullptr;
    CSliderThumb* m_hoverThumb = nullptr;
    CSliderThumb* m_positionThumb = nullptr;
    wxRect m_hoverRect;
    float m_lowerBound = 0.0f;
    float m_upperBound = 0.0f;
    wxTimer m_hoverTimer;
    bool m_laidOut = false;
    bool m_focused = false;
    int m_labelWidth = 0;
    wxFont m_labelFont;
    int m_ownerKind = kOwnerNone;
    CTimeRulerOwner* m_owner = nullptr;
    int m_styleFlags = 0;
    int m_maxThumbs = 1;
    bool m_ticksBoth = false;
    int m_orientation = 0;
    int m_clampedTo = 0;
    CInfoTipWnd m_valueTip;
    wxString m_valueText;
    std::vector<wxColour> m_segmentColours;
    float m_rangeEnd = 0.0f;
    float m_rangeStart = 0.0f;
    float m_rangeLength = 0.0f;
    bool m_multiDrag = false;
    float m_grabbedValue = 0.0f;
    float m_keyMarks[kMaxKeyMarks] = {};
    int m_keyMarkCount = 0;
    int m_tickCount = 2;
    bool m_removeCursorShown = false;
};
