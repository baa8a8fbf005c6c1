/*
 * Drives the time ruler, CTimeSlider, through its public calls, hand-made mouse events and
 * off-screen painting, then checks values, thumbs, key marks, owner calls and pixels. The fixture
 * opens a small window, builds each ruler at a fixed size, and counts the notifications that reach
 * the parent panel. Most tests rest on one scale: a 300-pixel channel starting at pixel 10, so a
 * range of 0 to 30 gives 10 pixels per unit. Dragging also writes the global g_animation_time, so
 * the fixture resets it before and after each test.
 */
#include "app_fixture.h"

#include "animation/keyframes.h"
#include "widgets/time_slider_ui.h"
#include "app/main_frame.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/settings.h>

#include <vector>

namespace {

// The keyframe dialog's ruler flags: labels, hovered value text, held between neighbours, typed values.
constexpr int kKeyframeFlags = 170;

// Records what the ruler writes through while a thumb is dragged.
struct RecordingOwner : CTimeRulerOwner {
    // TimeSlider() dereferences this pointer, so a test sets it before dragging a ruler that has
    // this owner.
    CTimeSlider* slider = nullptr;
    std::vector<float> times;
    int shows = 0;
    int frames = 0;
    CTimeSlider& TimeSlider() override { return *slider; }
    // Only records the value and leaves g_animation_time alone, so a change in that global during
    // a drag comes from the ruler itself.
    void SetTimeFromSlider(float v) override { times.push_back(v); }
    void ShowFields() override { ++shows; }
    void ShowCurrentFrame() override { ++frames; }
};

// A ruler whose value dialog answers from the test.
class AnsweringSlider : public CTimeSlider {
public:
    using CTimeSlider::CTimeSlider;
    // False plays a cancelled dialog: AskThumbValue then leaves the caller's value as it was and
    // returns false.
    bool answer = true;
    float typed = 0.0f;
    // The limits the ruler last offered. -1 lies below the ranges used here, so it marks that no
    // question has been asked.
    float askedLower = -1.0f, askedUpper = -1.0f;
    wxColour chosen = *wxBLUE;

protected:
    // Stands in for the modal dialog, which would stop the test waiting for a user. The limits are
    // recorded but not applied to `typed`.
    bool AskThumbValue(float& value, float lower, float upper) override {
        askedLower = lower;
        askedUpper = upper;
        if (answer) value = typed;
        return answer;
    }
    bool AskSegmentColour(wxColour& colour) override {
        colour = chosen;
        return true;
    }
};

// Owns the window that the rulers live in. Rulers are children of the panel, so tests create them
// with new and never delete them; destroying the frame takes them along.
class TimeSliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(g_main_frame, wxID_ANY, "ruler");
        panel = new wxPanel(frame);
        frame->SetClientSize(400, 120);
        frame->Show();
        // Command events climb from the ruler to its parent, so binding on the panel catches them.
        // The id check ties each notification to a ruler built by make().
        panel->Bind(EVT_TIME_SLIDER_NOTIFY, [this](wxCommandEvent& e) {
            EXPECT_EQ(e.GetInt(), CTimeSlider::kThumbChangedCode);
            EXPECT_EQ(e.GetId(), 1266);
            ++notes;
        });
        g_animation_time = 0.0;
    }
    void TearDown() override {
        frame->Destroy();
        // Destroying a top-level window is put off until the event loop runs, so events are pumped
        // here to let it go before the next test.
        pump_events(2);
        g_animation_time = 0.0;
    }
    // A 320-pixel ruler: its usable channel starts at pixel 10 and is 300 pixels long.
    AnsweringSlider* make(float start, float end, int thumbs, const float* values, int flags,
                          long track = CTimeSlider::kTicksTopLeft) {
        // Every ruler gets the same place and size, so several made in one test lie over each
        // other. That does no harm, because events and painting go straight to the chosen ruler.
        auto* s = new AnsweringSlider(panel, 1266, flags, track, wxPoint(0, 0), wxSize(320, 48));
        const std::vector<wxColour> colours = {*wxRED, *wxGREEN, *wxBLUE, wxColour(255, 100, 0)};
        // The flags go to both the constructor and setup. Null `values` gives a ruler without
        // thumbs, and the four colours are enough for up to three thumbs, since setup keeps one
        // more colour than thumbs.
        s->setup(start, end, 10, thumbs, values, colours, flags);
        return s;
    }
    // Hands the event directly to the ruler's handler, so the reaction has finished when this
    // returns and the real pointer plays no part. Positions are relative to the ruler and may lie
    // outside it, as in a drag that leaves the control.
    void mouse(CTimeSlider* s, wxEventType type, int x, int y, bool ctrl = false) {
        wxMouseEvent e(type);
        e.SetPosition(wxPoint(x, y));
        e.SetControlDown(ctrl);
        e.SetEventObject(s);
        s->GetEventHandler()->ProcessEvent(e);
    }
    static wxImage paint(CTimeSlider* s) {
        wxBitmap bitmap(s->GetClientSize());
        {
            // The inner block ends the DC's life before the conversion: a bitmap must no longer be
            // selected into a DC when its pixels are read.
            wxMemoryDC dc(bitmap);
            s->Draw(dc);
        }
        return bitmap.ConvertToImage();
    }
    static wxColour at(const wxImage& image, int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    int notes = 0;
};

constexpr int kBodyRow = 36;  // a row through the thumb bodies, below the channel
constexpr int kTickRow = 16;  // a row through the tick marks and key-mark lines

TEST_F(TimeSliderTest, ValuesAndPixelsOfARuler) {
    const float one = 0.0f;
    auto* s = make(0.0f, 30.0f, 1, &one, kKeyframeFlags);
    ASSERT_EQ(s->GetClientSize(), wxSize(320, 48));
    EXPECT_EQ(s->channelStart(), 10);
    EXPECT_EQ(s->channelLength(), 300);
    EXPECT_EQ(s->tickCount(), 11);  // the control's range 0..100 at tick frequency 10
    struct Case {
        // At 10 pixels per unit, 7.5 lies at 10 + 75 = 85. The value 0.05 falls at 10.5 and goes
        // up to 11.
        float value;
        int pixel;
    } cases[] = {{0.0f, 10}, {7.5f, 85}, {30.0f, 310}, {15.0f, 160}, {0.05f, 11}};
    for (const Case& c : cases) {
        EXPECT_EQ(s->pixelOf(c.value), c.pixel) << c.value;
        EXPECT_EQ(s->keyMarkPixel(c.value), c.pixel) << c.value;  // marks lie where thumbs centre
    }
    // Every value made by the mouse is rounded to 0.1.
    struct Back {
        // Pixels outside the channel are not clamped: pixel 0 is 10 left of the start and gives
        // -1, and pixel 320 gives 31. Holding a thumb inside the range is the drag code's work.
        // Pixel 11 gives 0.1, so 0.05 does not survive the trip to a pixel and back.
        int pixel;
        float value;
    } backs[] = {{10, 0.0f}, {85, 7.5f}, {86, 7.6f}, {310, 30.0f}, {11, 0.1f}, {0, -1.0f}, {320, 31.0f}};
    for (const Back& b : backs) EXPECT_FLOAT_EQ(s->valueOfPixel(b.pixel), b.value) << b.pixel;

    // A ruler running against its direction starts at the far end.
    auto* r = make(0.0f, 30.0f, 1, &one, kKeyframeFlags | CTimeSlider::kReversed);
    EXPECT_EQ(r->pixelOf(0.0f), 310);
    EXPECT_EQ(r->pixelOf(30.0f), 10);
    // Pixel 85 is 75 pixels from the left, which is 7.5 units below the end value 30.
    EXPECT_FLOAT_EQ(r->valueOfPixel(85), 22.5f);

    // A range that does not start at a whole number: marks count from its whole-number part.
    s->setRange(5.0f, 25.0f);
    // Twenty units over 300 pixels make 15 pixels per unit, so 10 lies 5 units in, at 10 + 75 =
    // 85.
    EXPECT_EQ(s->pixelOf(10.0f), 85);
    EXPECT_EQ(s->keyMarkPixel(10.0f), 85);
}

TEST_F(TimeSliderTest, RoundingToDecimals) {
    EXPECT_FLOAT_EQ(round_to_decimals(7.46f, 1), 7.5f);
    EXPECT_FLOAT_EQ(round_to_decimals(7.44f, 1), 7.4f);
    // Negative values round to the nearest step too, here away from zero.
    EXPECT_FLOAT_EQ(round_to_decimals(-0.06f, 1), -0.1f);
    // The float nearest to 2.005 is slightly above it, about 2.0050001, so it rounds up.
    EXPECT_FLOAT_EQ(round_to_decimals(2.005f, 2), 2.01f);
}

TEST_F(TimeSliderTest, ThumbsStayInValueOrder) {
    auto* s = make(0.0f, 30.0f, 3, nullptr, kKeyframeFlags);
    // Room for three thumbs was asked for, but null values create none.
    EXPECT_EQ(s->getThumbCount(), 0);
    EXPECT_EQ(s->getPosition(), 0.0f);  // no thumb
    for (float v : {20.0f, 5.0f, 12.0f}) {
        auto* t = new CSliderThumb;
        t->m_value = v;
        s->insertThumb(t);
    }
    float values[3];
    ASSERT_EQ(s->getThumbValues(values), 3);
    EXPECT_EQ(std::vector<float>(values, values + 3), (std::vector<float>{5, 12, 20}));
    // setPosition replaces the first thumb.
    s->setPosition(25.0f);
    s->getThumbValues(values);
    // The 5 was first and is replaced by 25, which is sorted in at the end. getPosition reads the
    // first thumb, so it returns 12 and not the value just set.
    EXPECT_EQ(std::vector<float>(values, values + 3), (std::vector<float>{12, 20, 25}));
    EXPECT_EQ(s->getPosition(), 12.0f);
    // A range change drops the thumbs outside it at the next layout.
    s->setRange(0.0f, 21.0f);
    // The drop happens in the layout and not in setRange, so the layout is forced before counting.
    // Of 12, 20 and 25 only 25 lies outside 0 to 21.
    s->layoutIfStale();
    ASSERT_EQ(s->getThumbCount(), 2);
    EXPECT_EQ(s->thumbs().back()->m_value, 20.0f);
    // setRange with values replaces them all.
    const float fresh[] = {3.0f, 1.0f};
    EXPECT_TRUE(s->setRange(0.0f, 10.0f, 2, fresh));
    s->getThumbValues(values);
    EXPECT_EQ(std::vector<float>(values, values + 2), (std::vector<float>{1, 3}));
    EXPECT_TRUE(s->removeThumb(s->thumbs().front()));
    EXPECT_FALSE(s->removeThumb(nullptr));
    s->clear();
    EXPECT_EQ(s->getThumbCount(), 0);
    EXPECT_TRUE(s->segmentColours().empty());
}

TEST_F(TimeSliderTest, SetupTakesOneColourMoreThanThumbs) {
    const float one = 4.0f;
    auto* s = make(0.0f, 30.0f, 1, &one, 174);
    EXPECT_EQ(s->styleFlags(), 174);
    EXPECT_EQ(s->maximumThumbs(), 1);
    // make() offers four colours; one thumb splits the channel into two segments, so the first two
    // are kept.
    EXPECT_EQ(s->segmentColours(), (std::vector<wxColour>{*wxRED, *wxGREEN}));
    s->setup(0.0f, 30.0f, 10, 1, &one, {*wxBLUE, *wxRED, *wxGREEN}, -1);  // -1 keeps the flags
    EXPECT_EQ(s->styleFlags(), 174);
    EXPECT_EQ(s->segmentColours(), (std::vector<wxColour>{*wxBLUE, *wxRED}));
    // The keyframe dialog builds its ruler before the window exists, then sets it up with 170.
    RecordingOwner owner;
    // Declared after `owner`, so it is destroyed first and its owner pointer stays valid for its
    // whole life.
    CTimeSlider early(174);
    early.setOwner(CTimeSlider::kOwnerKeyframe, &owner);
    early.setup(0.0f, 30.0f, 10, 1, &one, {*wxRED, *wxGREEN}, kKeyframeFlags);
    EXPECT_EQ(early.styleFlags(), kKeyframeFlags);
    EXPECT_EQ(early.ownerKind(), CTimeSlider::kOwnerKeyframe);
    EXPECT_FLOAT_EQ(early.getPosition(), 4.0f);
}

TEST_F(TimeSliderTest, KeyMarksAreUniqueAndLimited) {
    ScopedScriptedUi scripted;
    auto* s = make(0.0f, 30.0f, 1, nullptr, kKeyframeFlags);
    s->addKeyMark(2.0f);
    s->addKeyMark(2.0f);
    EXPECT_EQ(s->keyMarkCount(), 1);
    s->clearKeyMarks();
    // Steps of 0.01 keep the marks distinct, from 0 to 19.99, so none is dropped as a duplicate
    // and the limit is reached exactly, without a message.
    for (int i = 0; i < CTimeSlider::kMaxKeyMarks; ++i) s->addKeyMark(i * 0.01f);
    EXPECT_EQ(s->keyMarkCount(), 2000);
    EXPECT_TRUE(scripted.ui.calls.empty());
    // One mark past the limit is refused: the count stays and one message is recorded.
    s->addKeyMark(100.0f);
    EXPECT_EQ(s->keyMarkCount(), 2000);
    ASSERT_EQ(scripted.ui.calls.size(), 1u);
    EXPECT_EQ(scripted.ui.calls[0].text, "关键帧数目太多，已经不能再设置关键帧了!");
    EXPECT_EQ(s->keyMark(1999), 1999 * 0.01f);  // earlier marks stay
}

TEST_F(TimeSliderTest, DraggingTheKeyframeThumbWritesTheTimeThrough) {
    const float start = 7.5f;
    auto* s = make(0.0f, 30.0f, 1, &start, kKeyframeFlags);
    RecordingOwner owner;
    owner.slider = s;
    s->setOwner(CTimeSlider::kOwnerKeyframe, &owner);
    mouse(s, wxEVT_LEFT_DOWN, 85, kBodyRow);
    EXPECT_TRUE(s->dragging());
    mouse(s, wxEVT_MOTION, 86, kBodyRow);
    mouse(s, wxEVT_MOTION, 96, kBodyRow);
    mouse(s, wxEVT_MOTION, 400, kBodyRow);  // beyond the range end: the thumb stays
    // Pixels 86 and 96 give 7.6 and 8.6. Pixel 400 would be 39, past the end at 30, so that motion
    // moves nothing and writes nothing to the owner.
    EXPECT_EQ(owner.times, (std::vector<float>{7.6f, 8.6f}));
    EXPECT_EQ(owner.shows, 2);
    EXPECT_FLOAT_EQ(static_cast<float>(g_animation_time), 8.6f);
    EXPECT_FLOAT_EQ(s->getPosition(), 8.6f);
    // The drop beyond the end is held at the end, and the parent is told.
    mouse(s, wxEVT_LEFT_UP, 400, kBodyRow);
    EXPECT_FALSE(s->dragging());
    EXPECT_FLOAT_EQ(s->getPosition(), 30.0f);
    EXPECT_EQ(s->getThumbCount(), 1);
    // The motions sent no notification; only the drop did.
    EXPECT_EQ(notes, 1);
    // The replay dialog's kind takes whole frames.
    s->setOwner(CTimeSlider::kOwnerReplay, &owner);
    owner.times.clear();
    // The last drop left the thumb at 30, which is pixel 310, so the press has to land there to
    // take hold of it.
    mouse(s, wxEVT_LEFT_DOWN, 310, kBodyRow);
    mouse(s, wxEVT_MOTION, 87, kBodyRow);  // 7.7
    // The time passed on loses its fraction, 7.7 becoming 7, while the thumb itself keeps 7.7, as
    // the check after the drop shows.
    EXPECT_EQ(owner.times, std::vector<float>{7.0f});
    EXPECT_EQ(g_animation_time, 7.0);
    // The same owner served the keyframe drag above, so a count of one also shows that the
    // keyframe kind never called ShowCurrentFrame.
    EXPECT_EQ(owner.frames, 1);
    mouse(s, wxEVT_LEFT_UP, 87, kBodyRow);
    EXPECT_FLOAT_EQ(s->getPosition(), 7.7f);
}

TEST_F(TimeSliderTest, AClickOnAnEmptyChannelMakesTheThumb) {
    auto* s = make(0.0f, 30.0f, 1, nullptr, kKeyframeFlags);
    mouse(s, wxEVT_LEFT_DOWN, 160, kBodyRow);
    EXPECT_EQ(s->getThumbCount(), 0);  // made on the drop
    mouse(s, wxEVT_LEFT_UP, 161, kBodyRow);
    ASSERT_EQ(s->getThumbCount(), 1);
    // The value comes from the release at pixel 161, not from the press at 160.
    EXPECT_FLOAT_EQ(s->getPosition(), 15.1f);
    // Outside the channel (the label row) nothing is made or moved.
    mouse(s, wxEVT_LEFT_DOWN, 40, 2);
    mouse(s, wxEVT_LEFT_UP, 40, 2);
    EXPECT_FLOAT_EQ(s->getPosition(), 15.1f);
}

TEST_F(TimeSliderTest, AThumbIsHeldBetweenItsNeighbours) {
    const float values[] = {5.0f, 10.0f};
    auto* s = make(0.0f, 30.0f, 2, values, kKeyframeFlags);
    mouse(s, wxEVT_LEFT_DOWN, s->pixelOf(5.0f), kBodyRow);
    mouse(s, wxEVT_MOTION, s->pixelOf(20.0f), kBodyRow);
    // The thumb stops at its neighbour's value, so two thumbs may share a value but not pass each
    // other.
    EXPECT_FLOAT_EQ(s->thumbs()[0]->m_value, 10.0f);
    mouse(s, wxEVT_LEFT_UP, s->pixelOf(20.0f), kBodyRow);
    float v[2];
    s->getThumbValues(v);
    EXPECT_FLOAT_EQ(v[0], 10.0f);
    EXPECT_FLOAT_EQ(v[1], 10.0f);
}

TEST_F(TimeSliderTest, CtrlWithTwoThumbsMovesBothInsideTheRange) {
    const float values[] = {5.0f, 10.0f};
    auto* s = make(0.0f, 30.0f, 2, values, kKeyframeFlags);
    mouse(s, wxEVT_LEFT_DOWN, s->pixelOf(10.0f), kBodyRow, true);
    EXPECT_TRUE(s->multiDrag());
    // Going from 10 to 13 shifts both thumbs by 3, to 8 and 13. The next motion asks for a shift
    // of -9, which would put the lower one at -1, so neither moves.
    mouse(s, wxEVT_MOTION, s->pixelOf(13.0f), kBodyRow, true);
    mouse(s, wxEVT_MOTION, s->pixelOf(4.0f), kBodyRow, true);  // would take the other below 0: refused
    float v[2];
    s->getThumbValues(v);
    EXPECT_FLOAT_EQ(v[0], 8.0f);
    EXPECT_FLOAT_EQ(v[1], 13.0f);
    mouse(s, wxEVT_LEFT_UP, s->pixelOf(13.0f), kBodyRow);
    EXPECT_FALSE(s->multiDrag());
    EXPECT_EQ(notes, 1);
}

TEST_F(TimeSliderTest, AThumbDroppedOutsideIsRemovedWithThatFlag) {
    const float values[] = {5.0f, 10.0f};
    auto* s = make(0.0f, 30.0f, 2, values, CTimeSlider::kRemoveOnDropOutside);
    mouse(s, wxEVT_LEFT_DOWN, s->pixelOf(10.0f), kBodyRow);
    // The ruler is 48 pixels high, so y = 200 is well below it.
    mouse(s, wxEVT_MOTION, 100, 200);
    EXPECT_FLOAT_EQ(s->thumbs()[1]->m_value, 10.0f);  // only the cursor changes outside
    mouse(s, wxEVT_LEFT_UP, 100, 200);
    ASSERT_EQ(s->getThumbCount(), 1);
    EXPECT_FLOAT_EQ(s->getPosition(), 5.0f);
    EXPECT_EQ(notes, 1);
}

TEST_F(TimeSliderTest, RightClickTypesAThumbValueWithinItsNeighbours) {
    const float values[] = {5.0f, 10.0f, 20.0f};
    auto* s = make(0.0f, 30.0f, 3, values, kKeyframeFlags);
    s->typed = 12.5f;
    mouse(s, wxEVT_RIGHT_UP, s->pixelOf(10.0f), kBodyRow);
    // The limits are the values of the thumbs on either side, 5 and 20.
    EXPECT_FLOAT_EQ(s->askedLower, 5.0f);
    EXPECT_FLOAT_EQ(s->askedUpper, 20.0f);
    EXPECT_FLOAT_EQ(s->thumbs()[1]->m_value, 12.5f);
    EXPECT_EQ(notes, 1);
    // The first thumb's lower limit is the range start; a cancelled dialog changes nothing.
    s->answer = false;
    mouse(s, wxEVT_RIGHT_UP, s->pixelOf(5.0f), kBodyRow);
    EXPECT_FLOAT_EQ(s->askedLower, 0.0f);
    // The upper limit is the neighbour's new value, typed just before, and not its first value of
    // 10.
    EXPECT_FLOAT_EQ(s->askedUpper, 12.5f);
    EXPECT_FLOAT_EQ(s->thumbs()[0]->m_value, 5.0f);
    EXPECT_EQ(notes, 1);
    // Without the flag a right click asks nothing.
    auto* plain = make(0.0f, 30.0f, 1, values, CTimeSlider::kDrawLabels);
    plain->askedLower = -1.0f;
    mouse(plain, wxEVT_RIGHT_UP, plain->pixelOf(5.0f), kBodyRow);
    EXPECT_FLOAT_EQ(plain->askedLower, -1.0f);
}

TEST_F(TimeSliderTest, RightClickOnASegmentChoosesItsColour) {
    const float values[] = {10.0f};
    auto* s = make(0.0f, 30.0f, 1, values, CTimeSlider::kFillSegments | CTimeSlider::kChooseSegmentColour);
    s->chosen = wxColour(1, 2, 3);
    mouse(s, wxEVT_RIGHT_UP, s->pixelOf(20.0f), kBodyRow);
    // The value 20 lies past the thumb at 10, so the click falls in the second segment and only
    // the second colour changes.
    EXPECT_EQ(s->segmentColours(), (std::vector<wxColour>{*wxRED, wxColour(1, 2, 3)}));
}

TEST_F(TimeSliderTest, HoveringAThumbFormatsItsValue) {
    const float values[] = {7.4f};
    auto* s = make(0.0f, 30.0f, 1, values, kKeyframeFlags);
    mouse(s, wxEVT_MOTION, s->pixelOf(7.4f), kBodyRow);
    // Calling the handler directly saves waiting for the timer. The motion comes first, since it
    // puts the pointer over the thumb whose value is formatted.
    s->OnHoverTimer();  // the 1000 ms timer's tick
    EXPECT_EQ(s->valueText(), "7.4");
    EXPECT_EQ(s->valueTip().GetText(), "7.4");
    mouse(s, wxEVT_MOTION, s->pixelOf(20.0f), kBodyRow);  // leaving the thumb
    EXPECT_EQ(s->valueText(), "");
    auto* whole = make(0.0f, 30.0f, 1, values, kKeyframeFlags | CTimeSlider::kWholeLabels);
    mouse(whole, wxEVT_MOTION, whole->pixelOf(7.4f), kBodyRow);
    whole->OnHoverTimer();
    EXPECT_EQ(whole->valueText(), "7");
    // Without the flag nothing is formatted.
    auto* silent = make(0.0f, 30.0f, 1, values, CTimeSlider::kDrawLabels);
    mouse(silent, wxEVT_MOTION, silent->pixelOf(7.4f), kBodyRow);
    silent->OnHoverTimer();
    EXPECT_EQ(silent->valueText(), "");
}

TEST_F(TimeSliderTest, PaintsMarksThumbsAndTicks) {
    const float values[] = {20.0f};
    auto* s = make(0.0f, 30.0f, 1, values, kKeyframeFlags);
    s->addKeyMark(7.5f);
    const wxImage image = paint(s);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_3DDKSHADOW);
    // The key mark: a red line on pixel 85 between the channel and the tick row.
    EXPECT_EQ(at(image, 85, kTickRow), wxColour(255, 0, 0));
    EXPECT_EQ(at(image, 85, 24), wxColour(255, 0, 0));
    EXPECT_EQ(at(image, 84, kTickRow), face);
    EXPECT_EQ(at(image, 86, kTickRow), face);
    // Ticks every 30 pixels from 10.
    for (int x : {10, 40, 160, 310}) EXPECT_EQ(at(image, x, kTickRow), dark) << x;
    EXPECT_EQ(at(image, 55, kTickRow), face);
    // The thumb at 20 s is centred on pixel 210: raised edges 6 pixels each side.
    const int c = s->pixelOf(20.0f);
    ASSERT_EQ(c, 210);
    // The body is 12 pixels wide, from 204 to 215, so its right edge is at c + 5 and not c + 6.
    EXPECT_EQ(at(image, c - 6, kBodyRow), light);
    EXPECT_EQ(at(image, c + 5, kBodyRow), dark);
    EXPECT_EQ(at(image, c, kBodyRow), face);
    EXPECT_EQ(s->thumbs()[0]->m_body.GetLeft(), c - 6);
    EXPECT_EQ(s->thumbs()[0]->m_body.GetWidth(), 12);
    EXPECT_EQ(s->thumbAt(wxPoint(c, kBodyRow)), s->thumbs()[0]);
    EXPECT_EQ(s->thumbAt(wxPoint(c + 7, kBodyRow)), nullptr);
    // Labels (the end ticks, the thumb, the mark) draw text in the label row; without the flag none.
    auto textPixels = [&](const wxImage& img, int x0, int x1) {
        // Counts pixels in the top 13 rows that differ from the background, which shows that text
        // was drawn without depending on the font.
        int n = 0;
        for (int y = 0; y < 13; ++y)
            for (int x = x0; x < x1; ++x)
                if (at(img, x, y) != face) ++n;
        return n;
    };
    EXPECT_GT(textPixels(image, 0, 30), 0);
    EXPECT_GT(textPixels(image, 290, 320), 0);
    EXPECT_GT(textPixels(image, 70, 100), 0);
    auto* bare = make(0.0f, 30.0f, 1, values, 0);
    bare->addKeyMark(7.5f);
    const wxImage plain = paint(bare);
    EXPECT_EQ(textPixels(plain, 0, 320), 0);
    // The mark's line does not depend on the label flag; only its text goes away.
    EXPECT_EQ(at(plain, 85, kTickRow), wxColour(255, 0, 0));
}

TEST_F(TimeSliderTest, FillsSegmentsWithTheirColours) {
    const float values[] = {15.0f};
    auto* s = make(0.0f, 30.0f, 1, values, CTimeSlider::kFillSegments);
    const wxImage image = paint(s);
    // One pixel below the channel's top. The thumb at 15 is centred on pixel 160, so columns 50
    // and 250 lie in the first and second segments.
    const int row = s->channelRect().GetTop() + 1;
    EXPECT_EQ(at(image, 50, row), *wxRED);
    EXPECT_EQ(at(image, 250, row), *wxGREEN);
    // Without the flag the channel keeps the window colour.
    auto* unfilled = make(0.0f, 30.0f, 1, values, 0);
    EXPECT_EQ(at(paint(unfilled), 50, row), wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
}

TEST_F(TimeSliderTest, OtherOrientationsMirrorTheLayout) {
    const float values[] = {15.0f};
    auto* below = make(0.0f, 30.0f, 1, values, 0, CTimeSlider::kHorizontal);
    EXPECT_EQ(below->orientation(), 0);
    below->addKeyMark(7.5f);  // marks show only with the ticks on top
    const wxImage image = paint(below);
    // With ticks below, the layout is flipped top to bottom in a 48-pixel height, so row y becomes
    // 47 - y.
    EXPECT_NE(at(image, 85, 47 - kTickRow), wxColour(255, 0, 0));
    EXPECT_EQ(at(image, 160, 47 - kTickRow), wxSystemSettings::GetColour(wxSYS_COLOUR_3DDKSHADOW));
    EXPECT_EQ(below->thumbAt(wxPoint(160, 47 - kBodyRow)), below->thumbs()[0]);
    auto* vertical = new CTimeSlider(panel, wxID_ANY, 0, CTimeSlider::kVertical | CTimeSlider::kTicksTopLeft,
                                     wxPoint(330, 0), wxSize(48, 320));
    vertical->setup(0.0f, 30.0f, 10, 1, values, {*wxRED, *wxGREEN}, 0);
    EXPECT_EQ(vertical->orientation(), 3);
    EXPECT_EQ(vertical->pixelOf(7.5f), 85);
    // This ruler has not been painted, so its layout is brought up to date here before thumbAt
    // looks for the thumb.
    vertical->layoutIfStale();
    // A vertical ruler swaps the coordinates: the row through the thumb bodies becomes a column,
    // and 160 is measured down the channel.
    EXPECT_EQ(vertical->thumbAt(wxPoint(kBodyRow, 160)), vertical->thumbs()[0]);
}

}  // namespace
