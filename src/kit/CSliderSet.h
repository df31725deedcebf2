#pragma once

#include <QColor>
#include <QWidget>

#include <cstdint>

struct CSlider;
class CFloatingPointEditBox;
class ISliderSetHandler;
class QLabel;

// Rows of horizontal sliders 25 pixels apart, each with a right-aligned label, optionally a
// numeric edit box, and a track with ticks and an orange handle. Every change goes to the
// handler: typed values (originator 2), presses and drags (3) and releases (6), each edit
// opened by SliderInitialiseUndo.
class CSliderSet : public QWidget
{
    Q_OBJECT

public:
    // The rows are not copied: the owner keeps them alive for the set's life. The set starts
    // inactive.
    CSliderSet(QWidget* parent, const QPoint& position, CSlider* sliders, unsigned count,
               bool createEditBoxes, const QColor& background, ISliderSetHandler& handler,
               bool editBoxesOnLeft);
    ~CSliderSet() override;

    CSliderSet(const CSliderSet&) = delete;
    CSliderSet& operator=(const CSliderSet&) = delete;

    // Row numbers outside the set are ignored; the getters answer 0 for them.
    void SetActive(bool active);
    void Show(bool show);
    // Places the value without any callback and refreshes the row's edit box.
    void Initialise(unsigned row, float value);
    float GetSliderPos(unsigned row) const;
    float GetSliderMinValue(unsigned row) const;
    float GetSliderMaxValue(unsigned row) const;
    // A disabled row draws no handle and takes no mouse input on its track.
    void DisableSlider(unsigned row, bool disable);
    // Lets a drag past the end of the track extrapolate, and typed values reach limit. A value
    // above the track, however it comes, stays the row's value; its handle is drawn at the end.
    void AllowOverMaxValues(unsigned row, float limit);
    // The edit box steps by m_fStepSize percent of the value, at least 1.
    void SetStepSizeToBeDynamic(unsigned row);
    void SetWrappingEditbox(unsigned row, bool wrap);
    void SetEditControlToWrap(unsigned row);
    void UpdateEditControl(unsigned row);
    // The same for the row being dragged.
    void UpdateEditControl();
    // The row whose handle holds the point, and its index; null and the count when none.
    CSlider* AccessCurrentItem(const QPoint& point, unsigned& index) const;
    void ClampSliderPos();
    void InitialiseSliderSizes();

    bool m_bActive;
    CSlider* m_pSliders;
    unsigned m_nSliderCount;
    QLabel** m_ppLabels;
    CFloatingPointEditBox** m_ppEditBoxes;
    CSlider* m_pDragSlider;
    // Added to the pointer's track position while dragging: how far past the end of the track
    // the dragged handle stood under the pointer when it was taken.
    int32_t m_nDragOffset;
    int32_t m_nTrackLeft;
    QColor m_colBackground;
    ISliderSetHandler* m_pHandler;
    bool m_bEditBoxesOnLeft;
    int32_t m_nLastMouseX;
    int32_t m_nLastMouseY;
    bool* m_pbAllowOverMax;
    bool* m_pbDynamicStep;
    bool* m_pbDisabled;

    static constexpr float sm_fMinorTickHeight = 2.0f;
    static constexpr float sm_fMajorTickHeight = 4.0f;
    static constexpr float sm_fStandardHalfTicksCount = 3.0f;
    static constexpr float sm_fBoostMultiplierCount = 5.0f;

public slots:
    void EditBoxModified();
    void EditBoxEditComplete();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool InBand(const CSlider& slider, int y) const;
    bool OnHandle(const CSlider& slider, const QPoint& point) const;
    unsigned IndexOf(const CSlider* slider) const;
    // An over-maximum row whose handle lies past the end of its track, drawn at the end.
    bool PastTheEnd(const CSlider& slider) const;
    void SetDynamicStep(unsigned row, float value);
    // Places the value on the row and keeps it there when it lies past the track.
    void PlaceValue(unsigned row, float value);
    // After the row placed the value, clamped: on a row that allows over-maximum values a
    // finite value above the track stays the row's value, and its handle goes past the end as
    // far as a drag there would have taken it, so that a drag from it goes on from the value.
    void KeepOverMaxValue(unsigned row, float value);
    void PaintRow(QPainter& painter, unsigned row);
};
