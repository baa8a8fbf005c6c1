/*
 * Draws and runs a ruler with movable thumbs, using one linear mapping to place values on the
 * channel and to turn mouse positions back into values. Layout and hit tests work in canonical
 * along and across coordinates, which toDevice turns for the four orientations. A press captures a
 * thumb or prepares a new one, motion changes values and writes them to the owner, and the release
 * settles the list and notifies the parent. The slider owns its thumbs and caches their
 * rectangles; a new range or size marks these stale, and layoutIfStale must run before they are
 * used.
 */
#include "widgets/time_slider_ui.h"

#include "widgets/number_field_rows.h"
#include "animation/keyframes.h"
#include "widgets/range_value_dialog.h"
#include "platform/ui_services.h"

#include <wx/colordlg.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

wxDEFINE_EVENT(EVT_TIME_SLIDER_NOTIFY, wxCommandEvent);

float round_to_decimals(float x, int n) {
    const double scale = std::pow(10.0, n);
    return static_cast<float>(std::floor(static_cast<double>(x) * scale + 0.5) / scale);
}

namespace {

// Across the ruler, measured from the side of the ticks: the label row, the tick row, the top of
// the thumbs and the channel.
constexpr int kTickTop = 14;
constexpr int kTickBottom = 18;
// The rows build on kTickTop: thumbs begin at row 19 and the channel at row 26. Moving kTickTop
// moves both, but not kTickBottom, which has its own number.
constexpr int kThumbTop = kTickTop + 5;
constexpr int kChannelTop = kThumbTop + 7;
constexpr int kChannelThickness = 4;
// Along the ruler: the channel's inset from the ends, and the usable part's further inset.
constexpr int kChannelInset = 8;
// Values run over the control's length less 8 + 2 = 10 pixels at each end.
constexpr int kUsableInset = 2;
constexpr int kThumbHalf = 6;

}  // namespace

CTimeSlider::CTimeSlider(int styleFlags) { init(styleFlags); }

CTimeSlider::CTimeSlider(wxWindow* parent, wxWindowID id, int styleFlags, long trackStyle,
                         const wxPoint& pos, const wxSize& size) {
    init(styleFlags);
    Create(parent, id, trackStyle, pos, size);
}

// Needs no window, so a default-constructed slider can be set up before Create. The font size is
// given in pixels, like the rows it has to fit.
void CTimeSlider::init(int styleFlags) {
    m_styleFlags = styleFlags;
    m_segmentColours.assign(1, *wxWHITE);
    m_labelFont = wxFont(wxFontInfo(wxSize(0, 12)).FaceName("Arial"));
    m_thumbs.reserve(10);
}

bool CTimeSlider::Create(wxWindow* parent, wxWindowID id, long trackStyle, const wxPoint& pos,
                         const wxSize& size) {
    // When the window cannot be created, the timer and the handlers stay unset.
    if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS)) return false;
    // wxAutoBufferedPaintDC in OnPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const bool vertical = trackStyle & kVertical;
    const bool topLeft = trackStyle & kTicksTopLeft;
    m_ticksBoth = trackStyle & kTicksBoth;
    // 0 is horizontal with the ticks at the bottom, 1 vertical with them at the right, 2
    // horizontal at the top, 3 vertical at the left. toDevice, alongOf and acrossOf rest on these
    // numbers.
    m_orientation = vertical ? (topLeft ? 3 : 1) : (topLeft ? 2 : 0);
    m_hoverTimer.SetOwner(this, kHoverTimerId);
    m_valueTip.Create(this);
    Bind(wxEVT_PAINT, &CTimeSlider::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &CTimeSlider::OnEraseBackground, this);
    Bind(wxEVT_LEFT_DOWN, &CTimeSlider::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CTimeSlider::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CTimeSlider::OnLeftUp, this);
    Bind(wxEVT_RIGHT_UP, &CTimeSlider::OnRightUp, this);
    Bind(wxEVT_LEAVE_WINDOW, &CTimeSlider::OnLeave, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CTimeSlider::OnCaptureLost, this);
    Bind(wxEVT_TIMER, &CTimeSlider::OnTimer, this, kHoverTimerId);
    Bind(wxEVT_SIZE, &CTimeSlider::OnSize, this);
    Bind(wxEVT_SET_FOCUS, &CTimeSlider::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CTimeSlider::OnFocus, this);
    return true;
}

// A window must not be destroyed while it holds the mouse capture. m_newThumb is deleted
// separately because it is not in m_thumbs until it is dropped.
CTimeSlider::~CTimeSlider() {
    m_hoverTimer.Stop();
    if (HasCapture()) ReleaseMouse();
    deleteAllThumbs();
    delete m_newThumb;
}

// ---- range and thumbs ----------------------------------------------------------------------

void CTimeSlider::setup(float start, float end, int tickFrequency, int count, const float* values,
                        const std::vector<wxColour>& colours, int flags) {
    // -1 keeps the style flags given earlier.
    if (flags != -1) m_styleFlags = flags;
    setRange(start, end);
    m_maxThumbs = count;
    // One more tick than there are steps of tickFrequency in kControlRange; without a positive
    // frequency only the two end ticks remain.
    m_tickCount = tickFrequency > 0 ? kControlRange / tickFrequency + 1 : 2;
    m_segmentColours.clear();
    for (int i = 0; values && i < count; ++i) addThumb(values[i]);
    // count thumbs part the channel into count + 1 segments, hence the <=. Fewer colours are
    // allowed, and an empty list falls back to white.
    for (int i = 0; i <= count && i < static_cast<int>(colours.size()); ++i)
        m_segmentColours.push_back(colours[static_cast<size_t>(i)]);
    if (m_segmentColours.empty()) m_segmentColours.push_back(*wxWHITE);
    repaintNow();
}

// Without values the present thumbs stay, and those outside the new range are deleted at the next
// layout; with values they are all replaced. The range is stored first because addThumb lays each
// thumb out with it.
bool CTimeSlider::setRange(float start, float end, int count, const float* values) {
    m_rangeStart = start;
    m_rangeEnd = end;
    m_rangeLength = end - start;
    if (values && count > 0) {
        deleteAllThumbs();
        for (int i = 0; i < count; ++i) addThumb(values[i]);
    }
    m_laidOut = false;
    repaintNow();
    return true;
}

// Replaces the first thumb of the list, or adds one when there is none. m_positionThumb is set
// after the removal, since removeThumb clears it when it points at the old thumb. t is not checked
// here; the next stale layout drops a value outside the range.
void CTimeSlider::setPosition(float t) {
    if (!m_thumbs.empty()) removeThumb(m_thumbs.front());
    m_positionThumb = addThumb(t);
    if (GetHandle()) Refresh(false);
}

float CTimeSlider::getPosition() const { return m_thumbs.empty() ? 0.0f : m_thumbs.front()->m_value; }

// Takes ownership and puts the thumb before the first one whose value is not lower, so an
// ascending list stays ascending and a duplicate goes in front of its equal: 3 into 1, 3, 5 gets
// index 1.
int CTimeSlider::insertThumb(CSliderThumb* thumb) {
    auto it = std::find_if(m_thumbs.begin(), m_thumbs.end(),
                           [&](const CSliderThumb* t) { return !(t->m_value < thumb->m_value); });
    it = m_thumbs.insert(it, thumb);
    return static_cast<int>(it - m_thumbs.begin());
}

// Deletes the thumb when the list holds it; an unknown one is left alone and gives false.
bool CTimeSlider::removeThumb(CSliderThumb* thumb) {
    auto it = std::find(m_thumbs.begin(), m_thumbs.end(), thumb);
    if (it == m_thumbs.end()) return false;
    m_thumbs.erase(it);
    refreshRect(thumb->m_body.Union(thumb->m_pointLeft).Union(thumb->m_pointRight));
    // Members that still point at the thumb are cleared before it is deleted. OnRightUp relies on
    // this to see whether its thumb outlived the dialog.
    for (CSliderThumb** p : {&m_capturedThumb, &m_editedThumb, &m_hoverThumb, &m_positionThumb})
        if (*p == thumb) *p = nullptr;
    delete thumb;
    return true;
}

void CTimeSlider::deleteAllThumbs() {
    for (CSliderThumb* t : m_thumbs) delete t;
    m_thumbs.clear();
    m_capturedThumb = m_editedThumb = m_hoverThumb = m_positionThumb = nullptr;
}

void CTimeSlider::clear() {
    deleteAllThumbs();
    m_segmentColours.clear();
}

// values must have room for getThumbCount() floats.
int CTimeSlider::getThumbValues(float* values) const {
    for (size_t i = 0; i < m_thumbs.size(); ++i) values[i] = m_thumbs[i]->m_value;
    return getThumbCount();
}

// Tests the cached rectangles, so they must be up to date. Where thumbs overlap, the first in the
// list wins.
CSliderThumb* CTimeSlider::thumbAt(const wxPoint& p) const {
    for (CSliderThumb* t : m_thumbs)
        if (t->m_body.Contains(p) || t->m_pointLeft.Contains(p) || t->m_pointRight.Contains(p)) return t;
    return nullptr;
}

// Times are kept in the order they come, and one exactly equal to a stored time is ignored. The
// limit is tested first, so a full table brings the message even for a repeated time. Nothing is
// repainted here.
void CTimeSlider::addKeyMark(float t) {
    if (m_keyMarkCount >= kMaxKeyMarks) {
        message_box_ok("关键帧数目太多，已经不能再设置关键帧了!");
        return;
    }
    for (int i = 0; i < m_keyMarkCount; ++i)
        if (m_keyMarks[i] == t) return;
    m_keyMarks[m_keyMarkCount++] = t;
}

// ---- geometry ------------------------------------------------------------------------------

// The client size; none yet while the ruler is set up before its window exists.
wxSize CTimeSlider::clientSize() const { return GetHandle() ? GetClientSize() : wxSize(0, 0); }

int CTimeSlider::alongExtent() const {
    const wxSize s = clientSize();
    return (m_orientation == 1 || m_orientation == 3) ? s.y : s.x;
}

int CTimeSlider::acrossExtent() const {
    const wxSize s = clientSize();
    return (m_orientation == 1 || m_orientation == 3) ? s.x : s.y;
}

// Canonical coordinates put the ticks on the low side of the across axis.
wxPoint CTimeSlider::toDevice(int along, int across) const {
    // Orientations 0 and 1 mirror the across axis, with - 1 because the last pixel is extent - 1:
    // in a control 40 high, orientation 0 puts across 14 at y = 25.
    const int a = acrossExtent();
    switch (m_orientation) {
    case 0: return {along, a - 1 - across};
    case 1: return {a - 1 - across, along};
    case 3: return {across, along};
    default: return {along, across};
    }
}

wxRect CTimeSlider::toDevice(const wxRect& r) const {
    // A rectangle of width 0 has its right edge one pixel before its left, so the sorting below
    // would turn it into a real one.
    if (r.IsEmpty()) return r;
    const wxPoint p = toDevice(r.x, r.y);
    const wxPoint q = toDevice(r.GetRight(), r.GetBottom());
    // Mirroring swaps the corners, so they are sorted again. Both are inclusive, which keeps the
    // size: in orientation 0 and a height of 40, rows 26 to 29 become rows 10 to 13.
    return wxRect(wxPoint(std::min(p.x, q.x), std::min(p.y, q.y)), wxPoint(std::max(p.x, q.x), std::max(p.y, q.y)));
}

int CTimeSlider::alongOf(const wxPoint& p) const { return (m_orientation == 1 || m_orientation == 3) ? p.y : p.x; }

// The inverse of toDevice for the across axis.
int CTimeSlider::acrossOf(const wxPoint& p) const {
    const int a = acrossExtent();
    switch (m_orientation) {
    case 0: return a - 1 - p.y;
    case 1: return a - 1 - p.x;
    case 3: return p.x;
    default: return p.y;
    }
}

wxRect CTimeSlider::channelRect() const {
    const int l = alongExtent();
    return toDevice(wxRect(kChannelInset, kChannelTop, std::max(0, l - 2 * kChannelInset), kChannelThickness));
}

wxRect CTimeSlider::thumbBandRect() const {
    const int l = alongExtent();
    const int bottom = acrossExtent() - 3;
    return toDevice(wxRect(kChannelInset, kThumbTop, std::max(0, l - 2 * kChannelInset), std::max(1, bottom - kThumbTop)));
}

// A reversed ruler starts at the far end and has a negative channelLength, so the same formulas
// serve both directions. In a control 220 pixels long the start is 10 and the length 200, reversed
// 210 and -200.
int CTimeSlider::channelStart() const {
    const int l = alongExtent();
    return (m_styleFlags & kReversed) ? l - kChannelInset - kUsableInset : kChannelInset + kUsableInset;
}

int CTimeSlider::channelLength() const {
    const int len = std::max(0, alongExtent() - 2 * (kChannelInset + kUsableInset));
    return (m_styleFlags & kReversed) ? -len : len;
}

// Linear, and not limited to the channel. For a range of 0 to 10, a start of 10 and a length of
// 200, the value 2.5 falls on pixel 60; reversed, from 210, on pixel 160. An empty range would
// divide by zero and gives the start instead.
int CTimeSlider::pixelOf(float v) const {
    if (m_rangeLength == 0.0f) return channelStart();
    return static_cast<int>(std::lround((v - m_rangeStart) / m_rangeLength * channelLength() + channelStart()));
}

// The inverse of pixelOf, rounded to tenths: for a range of 0 to 5 over 200 pixels, a point 51
// pixels from the start is 1.275 and gives 1.3. A point beyond the channel gives a value outside
// the range, so callers have to check or clamp it.
float CTimeSlider::valueOfPixel(int p) const {
    const int len = channelLength();
    if (len == 0) return m_rangeStart;
    return round_to_decimals(m_rangeStart + m_rangeLength * static_cast<float>(p - channelStart()) / len, 1);
}

// Counts in tick spacings from the range start rounded down to a whole number. With 11 ticks on a
// length of 200 the spacing is 20, so in a range of 0 to 10 a mark at 2.5 lies 2.5 * 20 * 10 / 10
// = 50 pixels from the start.
int CTimeSlider::keyMarkPixel(float t) const {
    if (m_rangeLength == 0.0f || m_tickCount < 2) return channelStart();
    const double spacing = static_cast<double>(channelLength()) / (m_tickCount - 1);
    return channelStart() + static_cast<int>(std::lround((t - std::floor(m_rangeStart)) * spacing * 10.0 / m_rangeLength));
}

// The list owns the new thumb; the returned pointer holds until the thumb is removed.
CSliderThumb* CTimeSlider::addThumb(float value) {
    auto* thumb = new CSliderThumb;
    thumb->m_value = value;
    layoutThumb(thumb);
    insertThumb(thumb);
    return thumb;
}

// A thumb is 12 pixels wide, from c - 6 to c + 5. With ticks on both sides it is a plain block and
// its point rectangles are empty; otherwise the two halves of the point sit between kThumbTop and
// the body.
void CTimeSlider::layoutThumb(CSliderThumb* thumb) const {
    const int c = pixelOf(thumb->m_value);
    const int bottom = acrossExtent() - 3;
    if (m_ticksBoth) {
        thumb->m_body = toDevice(wxRect(c - kThumbHalf, kThumbTop, 2 * kThumbHalf, bottom - kThumbTop));
        thumb->m_pointLeft = thumb->m_pointRight = wxRect();
        return;
    }
    thumb->m_body = toDevice(wxRect(c - kThumbHalf, kChannelTop + 1, 2 * kThumbHalf, bottom - kChannelTop));
    thumb->m_pointLeft = toDevice(wxRect(c - kThumbHalf, kThumbTop, kThumbHalf, kChannelTop + 1 - kThumbTop));
    thumb->m_pointRight = toDevice(wxRect(c, kThumbTop, kThumbHalf, kChannelTop + 1 - kThumbTop));
}

void CTimeSlider::layoutIfStale() {
    if (m_laidOut) return;
    for (size_t i = 0; i < m_thumbs.size();) {
        CSliderThumb* t = m_thumbs[i];
        if (t->m_value < m_rangeStart || t->m_value > m_rangeEnd) {
            // The next thumb moves into slot i, so the index advances only when a thumb is kept.
            removeThumb(t);
            continue;
        }
        layoutThumb(t);
        ++i;
    }
    m_laidOut = true;
}

int CTimeSlider::thumbIndex(const CSliderThumb* thumb) const {
    auto it = std::find(m_thumbs.begin(), m_thumbs.end(), thumb);
    return it == m_thumbs.end() ? -1 : static_cast<int>(it - m_thumbs.begin());
}

bool CTimeSlider::inChannel(const wxPoint& p) const {
    const int along = alongOf(p), across = acrossOf(p);
    // The length is negative on a reversed ruler, so the ends are sorted. Across, the area runs
    // from the thumb tops to the far edge; the tick and label rows do not count.
    const int lo = std::min(channelStart(), channelStart() + channelLength());
    const int hi = std::max(channelStart(), channelStart() + channelLength());
    return along >= lo && along <= hi && across >= kThumbTop && across < acrossExtent();
}

// The hover area: the thumb's rectangle from its top down to the far side of the control.
wxRect CTimeSlider::thumbArea(const CSliderThumb* thumb) const {
    const int c = pixelOf(thumb->m_value);
    return toDevice(wxRect(c - kThumbHalf, kThumbTop, 2 * kThumbHalf, acrossExtent() - kThumbTop));
}

wxString CTimeSlider::format(const char* fmt, double v) const { return wxString::Format(fmt, v); }

void CTimeSlider::repaintNow() {
    if (!GetHandle()) return;  // set up before the window exists
    Refresh(false);
    Update();
}

void CTimeSlider::refreshRect(const wxRect& r) {
    if (!GetHandle() || r.IsEmpty()) return;
    RefreshRect(wxRect(r).Inflate(1), false);
}

// ---- painting ------------------------------------------------------------------------------

void CTimeSlider::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void CTimeSlider::Draw(wxDC& dc) {
    layoutIfStale();
    const wxSize size = GetClientSize();
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_3DDKSHADOW);
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
    const bool whole = m_styleFlags & kWholeLabels;

    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(face));
    dc.DrawRectangle(0, 0, size.x, size.y);
    const wxRect channel = channelRect();
    dc.SetBrush(wxBrush(window));
    dc.DrawRectangle(channel);
    // Sunken edge around the channel.
    dc.SetPen(wxPen(shadow));
    dc.DrawLine(channel.GetLeft(), channel.GetTop(), channel.GetRight(), channel.GetTop());
    dc.DrawLine(channel.GetLeft(), channel.GetTop(), channel.GetLeft(), channel.GetBottom());
    dc.SetPen(wxPen(light));
    dc.DrawLine(channel.GetLeft(), channel.GetBottom(), channel.GetRight() + 1, channel.GetBottom());
    dc.DrawLine(channel.GetRight(), channel.GetTop(), channel.GetRight(), channel.GetBottom());
    if ((m_styleFlags & kFocusRect) && m_focused) {
        dc.SetPen(wxPen(text, 1, wxPENSTYLE_DOT));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(0, 0, size.x, size.y);
    }

    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(text);
    dc.SetFont(m_labelFont);
    // A width of 0 means not yet measured. A range of 10 takes 101 texts; the cap bounds the loop
    // for a huge range and keeps the conversion to int from overflowing.
    if (m_labelWidth == 0 && m_rangeLength > 0.0f) {
        // The widest label over the range in steps of 0.1, measured once.
        const int steps = static_cast<int>(std::min(100000.0f, m_rangeLength * 10.0f));
        for (int i = 0; i <= steps; ++i)
            m_labelWidth = std::max(m_labelWidth, dc.GetTextExtent(format(whole ? "%.01f" : "%.1f", m_rangeStart + 0.1 * i)).x);
    }

    // Centres the text on along. In orientations 0 and 1 toDevice yields the bottom row or right
    // column of the text, so it is moved back by its height or width less one.
    auto label = [&](int along, int acrossTop, const wxString& s) {
        const wxSize e = dc.GetTextExtent(s);
        wxPoint p = toDevice(along, acrossTop);
        if (m_orientation == 0) p.y -= e.y - 1;
        if (m_orientation == 1 || m_orientation == 3) {
            if (m_orientation == 1) p.x -= e.x - 1;
            p.y -= e.y / 2;
        } else {
            p.x -= e.x / 2;
        }
        dc.DrawText(s, p);
    };
    auto line = [&](int a0, int c0, int a1, int c1) { dc.DrawLine(toDevice(a0, c0), toDevice(a1, c1)); };

    // Ticks, and the labels of the first and last ones.
    const int start = channelStart(), length = channelLength();
    dc.SetPen(wxPen(dark, 1));
    for (int i = 0; i < m_tickCount; ++i) {
        // Multiplying before dividing puts the last tick exactly at the end: 4 ticks on a length
        // of 200 fall at 0, 66, 133 and 200.
        const int x = m_tickCount > 1 ? start + i * length / (m_tickCount - 1) : start;
        line(x, kTickTop, x, kTickBottom);
        if (m_ticksBoth) line(x, acrossExtent() - 1 - (kTickBottom - kTickTop), x, acrossExtent() - 1);
        if ((m_styleFlags & kDrawLabels) && (i == 0 || i == m_tickCount - 1)) {
            const double v = m_rangeStart + (m_tickCount > 1 ? i * m_rangeLength / (m_tickCount - 1) : 0.0);
            label(x, 0, format(whole ? "%.0lf" : "%.1f", v));
        }
    }

    if (m_styleFlags & kDrawLabels) {
        for (const CSliderThumb* t : m_thumbs) {
            // The thumb being dragged has no label, and while two move together neither has.
            if (t == m_capturedThumb && !m_multiDrag) continue;
            if (m_multiDrag && m_capturedThumb) continue;
            const int c = pixelOf(t->m_value);
            dc.SetPen(wxPen(dark, 1));
            line(c, kTickTop, c, kThumbTop);
            label(c, 0, format(whole ? "%.0lf" : "%.1f", t->m_value));
        }
    }

    // Segment k ends at thumb k, and the last one at the end of the channel. Segments beyond the
    // colour list take its last colour.
    if ((m_styleFlags & kFillSegments) && !m_segmentColours.empty()) {
        const int chA = kChannelTop + 1, chB = kChannelTop + kChannelThickness - 1;
        int from = start;
        for (size_t k = 0; k <= m_thumbs.size(); ++k) {
            const int to = k < m_thumbs.size() ? pixelOf(m_thumbs[k]->m_value) : start + length;
            const wxColour& col = m_segmentColours[std::min(k, m_segmentColours.size() - 1)];
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(col));
            // Covers canonical rows 27 and 28, which leaves the sunken edge on rows 26 and 29
            // visible. The ends are sorted because a reversed ruler runs backwards.
            const wxRect seg(wxPoint(std::min(from, to), chA), wxPoint(std::max(from, to), chB - 1));
            dc.DrawRectangle(toDevice(seg));
            from = to;
        }
    }

    // Key marks: only a horizontal ruler with ticks on top shows them.
    if (m_orientation == 2) {
        // In this orientation canonical and device coordinates agree, so the lines need no
        // toDevice.
        dc.SetPen(wxPen(wxColour(255, 0, 0), 1));
        for (int i = 0; i < m_keyMarkCount; ++i) {
            const int x = keyMarkPixel(m_keyMarks[i]);
            dc.DrawLine(x, kChannelTop, x, kTickTop - 1);
            if (m_styleFlags & kDrawLabels) label(x, 0, format(whole ? "%.02f" : "%.1f", m_keyMarks[i]));
        }
    }

    // Thumbs: a raised body open towards its point, the point as two raised diagonals.
    const int bottom = acrossExtent() - 3;
    // Drawn last, so that thumbs cover the channel and its segments; where two overlap, the later
    // in the list is on top.
    for (const CSliderThumb* t : m_thumbs) {
        const int c = pixelOf(t->m_value);
        const int x0 = c - kThumbHalf, x1 = c + kThumbHalf - 1;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(face));
        if (m_ticksBoth) {
            dc.DrawRectangle(t->m_body);
            dc.SetPen(wxPen(light));
            line(x0, kThumbTop, x1, kThumbTop);
            line(x0, kThumbTop, x0, bottom - 1);
            dc.SetPen(wxPen(dark));
            line(x1, kThumbTop, x1, bottom - 1);
            line(x0, bottom - 1, x1 + 1, bottom - 1);
            continue;
        }
        dc.DrawRectangle(t->m_body);
        wxPoint tri[3] = {toDevice(x0, kChannelTop + 1), toDevice(c, kThumbTop), toDevice(x1, kChannelTop + 1)};
        dc.DrawPolygon(3, tri);
        dc.SetPen(wxPen(light));
        line(x0, kChannelTop + 1, x0, bottom);
        line(x0, kChannelTop + 1, c, kThumbTop);
        dc.SetPen(wxPen(dark));
        line(c, kThumbTop, x1, kChannelTop + 1);
        line(x1, kChannelTop + 1, x1, bottom);
        line(x0, bottom, x1 + 1, bottom);
    }
}

// ---- mouse ---------------------------------------------------------------------------------

void CTimeSlider::OnLeftDown(wxMouseEvent& event) {
    layoutIfStale();
    const wxPoint p = event.GetPosition();
    if (!inChannel(p)) {
        event.Skip();
        return;
    }
    m_hoverTimer.Stop();
    m_valueTip.Hide();
    CSliderThumb* thumb = thumbAt(p);
    if (!thumb && getThumbCount() < m_maxThumbs) {
        // The new thumb stays out of the list until OnLeftUp accepts the place where the button is
        // released.
        delete m_newThumb;
        m_newThumb = new CSliderThumb;
        m_newThumb->m_value = valueOfPixel(alongOf(p));
        layoutThumb(m_newThumb);
    }
    // Ctrl moves both thumbs together, and only when there are exactly two.
    m_multiDrag = event.ControlDown() && getThumbCount() == 2;
    m_clampedTo = 0;
    if (thumb) {
        m_capturedThumb = thumb;
        m_grabbedValue = thumb->m_value;
        const int i = thumbIndex(thumb);
        // The neighbours' values limit the drag under kHoldBetweenNeighbours; a thumb without a
        // neighbour on one side has the end of the range there.
        m_lowerBound = i > 0 ? m_thumbs[static_cast<size_t>(i - 1)]->m_value : m_rangeStart;
        m_upperBound = i + 1 < getThumbCount() ? m_thumbs[static_cast<size_t>(i + 1)]->m_value : m_rangeEnd;
    }
    // With the capture, motion and release still arrive when the cursor is outside the control.
    if (!HasCapture()) CaptureMouse();
}

void CTimeSlider::OnMotion(wxMouseEvent& event) {
    const wxPoint p = event.GetPosition();
    if (!m_capturedThumb) {
        // Hovering: the timer starts over a thumb and stops when the cursor leaves it.
        CSliderThumb* over = nullptr;
        // The last match wins, which is the thumb painted on top.
        for (CSliderThumb* t : m_thumbs)
            if (thumbArea(t).Contains(p)) over = t;
        // Only a change of thumb restarts the timer, so small movements over the same one do not
        // put off its value text.
        if (over != m_hoverThumb) {
            m_hoverTimer.Stop();
            m_valueTip.Hide();
            m_valueText.clear();
            m_hoverThumb = over;
            m_hoverRect = over ? thumbArea(over) : wxRect();
            if (over) m_hoverTimer.StartOnce(kHoverDelay);
        }
        return;
    }
    // Outside the control the value stays as it was, and the cursor announces that a release there
    // removes the thumb.
    if ((m_styleFlags & kRemoveOnDropOutside) && !wxRect(GetClientSize()).Contains(p)) {
        SetCursor(wxCursor(wxCURSOR_NO_ENTRY));
        m_removeCursorShown = true;
        return;
    }
    SetCursor(wxNullCursor);
    m_removeCursorShown = false;
    float v = valueOfPixel(alongOf(p));
    m_clampedTo = 0;
    if ((m_styleFlags & kHoldBetweenNeighbours) && getThumbCount() > 1 && !m_multiDrag) {
        // m_clampedTo records which neighbour stopped the thumb, so that OnLeftUp uses the same
        // bound and not the value under the cursor.
        if (v < m_lowerBound) { v = m_lowerBound; m_clampedTo = 1; }
        else if (v > m_upperBound) { v = m_upperBound; m_clampedTo = 2; }
    }
    // Taken before the value changes, so that the old place is repainted too.
    const wxRect before = m_capturedThumb->m_body.Union(m_capturedThumb->m_pointLeft);
    bool moved = false;
    if (m_multiDrag) {
        const float d = v - m_capturedThumb->m_value;
        // Both move or neither does, which keeps their distance. With thumbs at 2 and 5 in a range
        // of 0 to 10, dragging the first to 7 takes the second to 10; at 7.5 the second would
        // reach 10.5, so nothing moves.
        const bool fits = std::all_of(m_thumbs.begin(), m_thumbs.end(), [&](const CSliderThumb* t) {
            return t->m_value + d >= m_rangeStart && t->m_value + d <= m_rangeEnd;
        });
        if (fits) {
            for (CSliderThumb* t : m_thumbs) {
                t->m_value += d;
                layoutThumb(t);
            }
            moved = true;
            Refresh(false);
        }
    } else if (v >= m_rangeStart && v <= m_rangeEnd) {
        // The value changes without moving the thumb in the list; OnLeftUp inserts it anew to
        // restore the order.
        m_capturedThumb->m_value = v;
        layoutThumb(m_capturedThumb);
        moved = true;
        wxRect area = before.Union(m_capturedThumb->m_body.Union(m_capturedThumb->m_pointRight));
        area.y = 0;
        area.height = GetClientSize().y;
        refreshRect(area.Inflate(6, 0));
        Update();
    }
    if (moved) writeThroughToOwner();
}

// Runs at each drag step that moved something, while the parent's event waits for the release. It
// uses the first thumb's value, and both the owner and g_animation_time have the new time before
// ShowFields is called.
void CTimeSlider::writeThroughToOwner() {
    if (!m_owner) return;
    // 40038 is above the ids wx accepts, so the field is looked up as 20038; it may be missing.
    wxWindow* timeEdit = GetParent() ? GetParent()->FindWindow(wx_control_id(40038)) : nullptr;
    if (m_ownerKind == kOwnerKeyframe) {
        const float t = getPosition();
        m_owner->SetTimeFromSlider(t);
        g_animation_time = t;
        m_owner->ShowFields();
        if (timeEdit) timeEdit->Refresh();
    } else if (m_ownerKind == kOwnerReplay) {
        // The cast cuts the fraction off, so 12.7 shows frame 12.
        const int frame = static_cast<int>(getPosition());
        m_owner->SetTimeFromSlider(static_cast<float>(frame));
        g_animation_time = frame;
        m_owner->ShowFields();
        if (timeEdit) timeEdit->Refresh();
        m_owner->ShowCurrentFrame();
    }
}

void CTimeSlider::OnLeftUp(wxMouseEvent& event) {
    const wxPoint p = event.GetPosition();
    if (AcceptsFocus()) SetFocus();
    SetCursor(wxNullCursor);
    m_removeCursorShown = false;
    if (HasCapture()) ReleaseMouse();
    // Saved before the reset, since a joint drag is finished differently below.
    const bool wasMulti = m_multiDrag;
    m_multiDrag = false;
    float v = valueOfPixel(alongOf(p));
    if (m_clampedTo == 1) v = m_lowerBound;
    else if (m_clampedTo == 2) v = m_upperBound;
    m_clampedTo = 0;
    bool changed = false;
    if (m_newThumb) {
        CSliderThumb* made = m_newThumb;
        m_newThumb = nullptr;
        // A click makes a thumb only while the list is empty, and only when released inside the
        // channel and the range.
        if (inChannel(p) && v >= m_rangeStart && v <= m_rangeEnd && m_thumbs.empty()) {
            made->m_value = v;
            layoutThumb(made);
            insertThumb(made);
            changed = true;
        } else {
            delete made;
        }
    }
    if (CSliderThumb* grabbed = m_capturedThumb) {
        m_capturedThumb = nullptr;
        if (wasMulti) {
            changed = true;  // every thumb already took its value while it moved
        } else if ((m_styleFlags & kRemoveOnDropOutside) && !wxRect(GetClientSize()).Contains(p)) {
            removeThumb(grabbed);
            changed = true;
        } else {
            // Without removal by dropping outside, a release past the end settles on the limit:
            // 10.4 in a range of 0 to 10 becomes 10. std::clamp needs m_rangeStart not to be above
            // m_rangeEnd.
            if (!(m_styleFlags & kRemoveOnDropOutside)) v = std::clamp(v, m_rangeStart, m_rangeEnd);
            if (v >= m_rangeStart && v <= m_rangeEnd) {
                // Removing and adding puts the value at its sorted place. grabbed is deleted here
                // and must not be used afterwards.
                removeThumb(grabbed);
                addThumb(v);
                changed = true;
            }
        }
    }
    if (changed) {
        Refresh(false);
        notifyParent();
    }
    // Rebuilds the first thumb so that m_positionThumb points at it again after the removal above.
    // The list is tested here because the parent's handler has already run and may have changed
    // it.
    if (!m_thumbs.empty()) setPosition(getPosition());
}

void CTimeSlider::OnRightUp(wxMouseEvent& event) {
    layoutIfStale();
    const wxPoint p = event.GetPosition();
    if (CSliderThumb* thumb = thumbAt(p)) {
        if (!(m_styleFlags & kEditThumbValue)) return;
        const int i = thumbIndex(thumb);
        float lower = m_rangeStart, upper = m_rangeEnd;
        // With this flag the neighbours narrow the limits, so an edited value cannot pass them and
        // the list keeps its order.
        if (m_styleFlags & kHoldBetweenNeighbours) {
            if (i > 0) lower = m_thumbs[static_cast<size_t>(i - 1)]->m_value;
            if (i + 1 < getThumbCount()) upper = m_thumbs[static_cast<size_t>(i + 1)]->m_value;
        }
        // The member, unlike the local pointer, is cleared by removeThumb, so the test after the
        // modal dialog skips a thumb that was deleted meanwhile.
        m_editedThumb = thumb;
        float value = thumb->m_value;
        if (AskThumbValue(value, lower, upper) && m_editedThumb) {
            m_editedThumb->m_value = value;
            layoutThumb(m_editedThumb);
            Refresh(false);
            notifyParent();
        }
        m_editedThumb = nullptr;
        return;
    }
    if ((m_styleFlags & kFillSegments) && (m_styleFlags & kChooseSegmentColour) && !m_segmentColours.empty()) {
        const float v = valueOfPixel(alongOf(p));
        // Counts the thumbs below the clicked value: with thumbs at 2 and 5, a click at 3 gives
        // segment 1. Limiting k to the last colour matches Draw, so segments sharing that colour
        // change together.
        size_t k = 0;
        while (k < m_thumbs.size() && m_thumbs[k]->m_value < v) ++k;
        k = std::min(k, m_segmentColours.size() - 1);
        wxColour colour = m_segmentColours[k];
        if (AskSegmentColour(colour)) {
            m_segmentColours[k] = colour;
            Refresh(false);
        }
    }
}

// value is written only after OK; on cancel it stays and the result is false.
bool CTimeSlider::AskThumbValue(float& value, float lower, float upper) {
    // The dialog stays open until the value lies within the limits or the user cancels.
    CRangeValueDialog ask(this);
    ask.m_lower = lower;
    ask.m_upper = upper;
    ask.m_value = value;
    if (ask.ShowModal() != wxID_OK) return false;
    value = ask.m_value;
    return true;
}

bool CTimeSlider::AskSegmentColour(wxColour& colour) {
    const wxColour chosen = wxGetColourFromUser(this, colour);
    // wxGetColourFromUser returns an invalid colour when the user cancels.
    if (!chosen.IsOk()) return false;
    colour = chosen;
    return true;
}

void CTimeSlider::OnLeave(wxMouseEvent&) {
    // A drag goes on outside the control under the mouse capture. Otherwise the hover state is
    // forgotten, so that coming back to the same thumb starts the timer again.
    if (m_capturedThumb) return;
    m_hoverTimer.Stop();
    m_hoverThumb = nullptr;
    m_hoverRect = wxRect();
    m_valueTip.Hide();
    m_valueText.clear();
}

// The capture is already gone, so ReleaseMouse must not be called. A dragged thumb stays at its
// last value, an undropped new one is discarded, and the parent is not notified.
void CTimeSlider::OnCaptureLost(wxMouseCaptureLostEvent&) {
    m_capturedThumb = nullptr;
    m_multiDrag = false;
    m_clampedTo = 0;
    delete m_newThumb;
    m_newThumb = nullptr;
}

void CTimeSlider::OnTimer(wxTimerEvent&) { OnHoverTimer(); }

void CTimeSlider::OnHoverTimer() {
    m_hoverTimer.Stop();
    // The thumb may have been removed since the timer started, which leaves m_hoverThumb null.
    if (!m_hoverThumb || !(m_styleFlags & kValueText) || m_multiDrag) return;
    m_valueText = format((m_styleFlags & kWholeLabels) ? "%.0f" : "%.1f", m_hoverThumb->m_value);
    const wxPoint at = ClientToScreen(wxPoint(m_hoverRect.GetRight() + 4, m_hoverRect.GetTop()));
    m_valueTip.ShowAt(at.x, at.y, m_valueText);
}

void CTimeSlider::notifyParent() {
    wxCommandEvent note(EVT_TIME_SLIDER_NOTIFY, GetId());
    note.SetEventObject(this);
    note.SetInt(kThumbChangedCode);
    // ProcessEvent runs the parent's handler before it returns, so callers must finish their
    // changes to the thumbs first.
    if (GetParent()) GetParent()->GetEventHandler()->ProcessEvent(note);
}

void CTimeSlider::OnSize(wxSizeEvent& event) {
    // The cached rectangles depend on the client size and are computed again at the next paint or
    // click.
    m_laidOut = false;
    Refresh(false);
    event.Skip();
}

void CTimeSlider::OnFocus(wxFocusEvent& event) {
    // Bound to both focus events, so the event type tells gaining from losing.
    m_focused = event.GetEventType() == wxEVT_SET_FOCUS;
    if (m_styleFlags & kFocusRect) Refresh(false);
    event.Skip();
}
