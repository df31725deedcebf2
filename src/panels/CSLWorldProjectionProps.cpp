/*
 * Shows a light node's latitude, longitude, size, rotation and two dolly values as slider rows,
 * converting between the units on screen and those used by callers. Startup copies a constant row
 * table into the panel and builds three slider sets over that copy. The setters write through the
 * sets so the display follows, while the getters read the rows directly. Angles are degrees on the
 * rows and radians outside, and sizes are shown a hundred times larger than callers see them.
 */
#include "panels/CSLWorldProjectionProps.h"

#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "kit/CZarimGridLayout.h"
#include "panels/ProjectionPropsCommon.h"

#include <algorithm>
#include <limits>

using namespace ProjectionProps;

namespace {

// Main rows 0 to 4, the dolly row and the smart-dolly row.
const CSlider g_worldRows[] = {
    {0, 0.0f, 0.0f, -90.0f, 90.0f, 0, 0, 0, 0, 0, 0, false, 0.0f, 2, 1.0f, false,
     "Set latitude of light node", "Latitude"},
    {1, 0.0f, 180.0f, 0.0f, 359.99f, 0, 0, 0, 0, 0, 0, false, 0.0f, 2, 1.0f, false,
     "Set longitude of light node", "Longitude"},
    {2, 0.0f, 20.0f, 0.01f, 100.0f, 0, 0, 0, 0, 0, 0, true, 1000.0f, 2, 1.0f, false,
     "Set width of light node", "Width"},
    {3, 0.0f, 20.0f, 0.01f, 100.0f, 0, 0, 0, 0, 0, 0, true, 1000.0f, 2, 1.0f, false,
     "Set height of light node", "Height"},
    {4, 0.0f, 0.0f, -180.0f, 180.0f, 0, 0, 0, 0, 0, 0, false, 0.0f, 2, 1.0f, false,
     "Set z-rotation of light node", "Rotation"},
    {0, 0.0f, 1.0f, 0.01f, 2.0f, 0, 0, 0, 0, 0, 0, true, 200.0f, 2, 1.0f, false,
     "Set dolly distance of area light node", "Dolly Multiplier"},
    {0, 0.0f, 1000.0f, 0.01f, 50.0f, 0, 0, 0, 0, 0, 0, true, 1000.0f, 2, 1.0f, false,
     "Scale applied to maintain apparent size of light depending on its context",
     "Smart Dolly"},
};
constexpr unsigned kWorldRowCount = sizeof(g_worldRows) / sizeof(g_worldRows[0]);
// The leading table rows that form the main set; the two after them get a set of their own.
constexpr unsigned kMainRowCount = 5;

// Serves both as an index into m_pRows and as a slider number in the main set. The two agree
// because that set begins at row 0, so the order must follow the table.
enum eMainRow : unsigned { kLatitude, kLongitude, kWidth, kHeight, kRotation };

// Size rows show the node scale times this.
constexpr float kSizeScale = 100.0f;

// Reads a row, or gives the fallback while the row pointer is still null before Startup.
float Value(const CSlider* row, float none)
{
    return row ? row->GetCurrentValue() : none;
}

} // namespace

CSLWorldProjectionProps::CSLWorldProjectionProps(ISliderSetHandler& handler,
                                                 QWidget* propertiesPanel)
    : QWidget(nullptr), m_handler(handler), m_pPropertiesPanel(propertiesPanel)
{
    move(0, 0);
    setFocusPolicy(Qt::NoFocus);
}

CSLWorldProjectionProps::~CSLWorldProjectionProps()
{
    // The sets work on the rows: they go first.
    delete m_pMainSet;
    // Deleting a child widget also removes it from its parent, so Qt does not delete these sets a
    // second time.
    delete m_pDollySet;
    delete m_pSmartDollySet;
}

CSliderSet* CSLWorldProjectionProps::CreateSet(CSlider* rows, unsigned count)
{
    // The set is created without a parent and gets one when Startup adds it to the layout.
    return new CSliderSet(nullptr, kSetPosition, rows, count, true, kBackground, m_handler, true);
}

void CSLWorldProjectionProps::FinishStartup()
{
    FillBackground(*this);
    m_pMainSet->SetActive(false);
    hide();
}

bool CSLWorldProjectionProps::Startup()
{
    // A repeated call builds nothing and reports whether the sets exist.
    if (m_pRows)
        return m_pMainSet != nullptr;
    m_pRows.reset(new CSlider[kWorldRowCount]);
    // The table is constant and shared, so the panel works on its own copy, which the sets then
    // use in place.
    std::copy(std::begin(g_worldRows), std::end(g_worldRows), m_pRows.get());
    m_pMainSet = CreateSet(&m_pRows[0], kMainRowCount);
    m_pDollySet = CreateSet(&m_pRows[5], 1);
    m_pSmartDollySet = CreateSet(&m_pRows[6], 1);

    // Longitude and rotation are full circles, so their edit boxes wrap; latitude ends at the
    // poles and does not.
    m_pMainSet->SetEditControlToWrap(kLongitude);
    m_pMainSet->SetEditControlToWrap(kRotation);
    // The table's range for this row ends at 50, but larger values must be accepted.
    m_pSmartDollySet->AllowOverMaxValues(0, std::numeric_limits<float>::max());
    m_pSmartDollySet->SetStepSizeToBeDynamic(0);

    auto* layout = new CZarimGridLayout(this);
    layout->addWidget(m_pMainSet, 0, 0, 1, -1);
    layout->addWidget(m_pSmartDollySet, 1, 0, 1, -1);
    // The dolly set sits below the smart dolly set although its row comes first in the table.
    layout->addWidget(m_pDollySet, 3, 0, 1, -1);

    m_pLatitude = &m_pRows[kLatitude];
    m_pLongitude = &m_pRows[kLongitude];
    m_pWidth = &m_pRows[kWidth];
    m_pHeight = &m_pRows[kHeight];
    m_pRotation = &m_pRows[kRotation];
    m_pDolly = &m_pRows[5];
    m_pSmartDolly = &m_pRows[6];
    FinishStartup();
    return true;
}

float CSLWorldProjectionProps::GetLatitude() const
{
    // The row runs from -90 to 90 but callers expect an angle from 0 to pi, so row 0 gives 90
    // degrees, about 1.571. The null test stands outside the sum because a fallback of 0 would
    // otherwise also be shifted to 1.571.
    return m_pLatitude ? (m_pLatitude->GetCurrentValue() + 90.0f) / kDegreesPerRadian : 0.0f;
}

float CSLWorldProjectionProps::GetLongtitude() const
{
    return Value(m_pLongitude, 0.0f) / kDegreesPerRadian;
}

float CSLWorldProjectionProps::GetWidth() const
{
    return Value(m_pWidth, 0.0f) / kSizeScale;
}

float CSLWorldProjectionProps::GetHeight() const
{
    return Value(m_pHeight, 0.0f) / kSizeScale;
}

float CSLWorldProjectionProps::GetRotation() const
{
    return Value(m_pRotation, 0.0f) / kDegreesPerRadian;
}

float CSLWorldProjectionProps::GetDolly() const
{
    return Value(m_pDolly, 0.0f);
}

float CSLWorldProjectionProps::GetDAScaler() const
{
    // The fallback is 1 because this value is a scale, and 1 leaves things unchanged.
    return Value(m_pSmartDolly, 1.0f);
}

void CSLWorldProjectionProps::SetRow(CSliderSet* set, unsigned row, float value)
{
    if (set) {
        set->Initialise(row, value);
        set->repaint();
    }
}

void CSLWorldProjectionProps::SetLocation(float longitude, float secondAngle)
{
    SetRow(m_pMainSet, kLongitude, longitude / kTwoPi * 360.0f);
    // Reverses GetLatitude: an angle of pi/2 becomes 90 degrees, then 0 on the row.
    SetRow(m_pMainSet, kLatitude, secondAngle / kTwoPi * 360.0f - 90.0f);
}

void CSLWorldProjectionProps::SetSize(float width, float height)
{
    // A node width of 0.2 is shown as 20, and GetWidth divides it back.
    SetRow(m_pMainSet, kWidth, width * kSizeScale);
    SetRow(m_pMainSet, kHeight, height * kSizeScale);
}

void CSLWorldProjectionProps::SetOrientation(float angle)
{
    SetRow(m_pMainSet, kRotation, angle / kTwoPi * 360.0f);
}

void CSLWorldProjectionProps::SetDolly(float dolly)
{
    // Slider numbers count within a set, so this is 0 although the row is at index 5 in m_pRows.
    SetRow(m_pDollySet, 0, dolly);
}

void CSLWorldProjectionProps::SetDAScaler(float scaler)
{
    SetRow(m_pSmartDollySet, 0, scaler);
}

void CSLWorldProjectionProps::SetActive(bool active)
{
    if (m_pMainSet)
        m_pMainSet->SetActive(active);
}

void CSLWorldProjectionProps::ShowAreaLightSettings(bool show)
{
    if (m_pDollySet)
        m_pDollySet->Show(show);
    if (m_pSmartDollySet)
        m_pSmartDollySet->Show(show);
}

void CSLWorldProjectionProps::EnableBasicRotations(bool enable)
{
    // The set's call takes disable, hence the negation. Of the angles only rotation is affected;
    // latitude and longitude stay usable.
    if (m_pMainSet)
        m_pMainSet->DisableSlider(kRotation, !enable);
}
