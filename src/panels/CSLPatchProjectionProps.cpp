/*
 * Shows four rows for position and size and converts them to and from the units the callers use:
 * radians for the angles, a tenth of the shown number for the sizes. Startup copies the row
 * templates and gives them to one slider set. The setters write through that set by row index,
 * while the getters read the same rows directly through the named pointers. Both sides must
 * therefore agree on the row order and on the conversion factors.
 */
#include "panels/CSLPatchProjectionProps.h"

#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "kit/CZarimGridLayout.h"
#include "panels/ProjectionPropsCommon.h"

#include <algorithm>

using namespace ProjectionProps;

namespace {

// The array order matters: Startup's pointers and the setters' row numbers both count from it, 0
// for latitude up to 3 for height.
const CSlider g_patchRows[] = {
    {0, 0.0f, 0.0f, -90.0f, 90.0f, 0, 0, 0, 0, 0, 0, false, 0.0f, 2, 1.0f, false,
     "Set latitude of light node", "Latitude"},
    {1, 0.0f, 180.0f, 0.0f, 359.0f, 0, 0, 0, 0, 0, 0, false, 0.0f, 2, 1.0f, false,
     "Set longitude of light node", "Longitude"},
    {2, 0.0f, 20.0f, 1.0f, 20.0f, 0, 0, 0, 0, 0, 0, true, 100.0f, 2, 1.0f, false,
     "Set width of light node", "Width"},
    {3, 0.0f, 20.0f, 1.0f, 20.0f, 0, 0, 0, 0, 0, 0, true, 100.0f, 2, 1.0f, false,
     "Set height of light node", "Height"},
};
constexpr unsigned kPatchRowCount = sizeof(g_patchRows) / sizeof(g_patchRows[0]);

// Size rows show the node scale times this.
constexpr float kSizeScale = 10.0f;

// Answers 0 for a null row, which is what the getters see before Startup.
float Value(const CSlider* row)
{
    return row ? row->GetCurrentValue() : 0.0f;
}

} // namespace

CSLPatchProjectionProps::CSLPatchProjectionProps(ISliderSetHandler& handler)
    : QWidget(nullptr), m_handler(handler)
{
    move(0, 0);
    setFocusPolicy(Qt::NoFocus);
}

CSLPatchProjectionProps::~CSLPatchProjectionProps()
{
    // The set works on the rows: it goes first.
    delete m_pSet;
}

bool CSLPatchProjectionProps::Startup()
{
    // A repeated call builds nothing and only reports whether the set exists, so the row pointers
    // stay valid.
    if (m_pRows)
        return m_pSet != nullptr;
    m_pRows.reset(new CSlider[kPatchRowCount]);
    std::copy(std::begin(g_patchRows), std::end(g_patchRows), m_pRows.get());
    m_pSet = new CSliderSet(nullptr, kSetPosition, m_pRows.get(), kPatchRowCount, true,
                            kBackground, m_handler, true);
    new CZarimGridLayout(this, m_pSet);

    m_pLatitude = &m_pRows[0];
    m_pLongitude = &m_pRows[1];
    m_pWidth = &m_pRows[2];
    m_pHeight = &m_pRows[3];
    FillBackground(*this);
    m_pSet->SetActive(false);
    hide();
    return true;
}

// The row runs from -90 to 90 but the node angle starts at 0, hence the shift before converting: a
// shown 0 becomes 90 degrees, about 1.57 radians.
float CSLPatchProjectionProps::GetLatitude() const
{
    return m_pLatitude ? (m_pLatitude->GetCurrentValue() + 90.0f) / kDegreesPerRadian : 0.0f;
}

float CSLPatchProjectionProps::GetLongtitude() const
{
    return Value(m_pLongitude) / kDegreesPerRadian;
}

float CSLPatchProjectionProps::GetWidth() const
{
    return Value(m_pWidth) / kSizeScale;
}

float CSLPatchProjectionProps::GetHeight() const
{
    return Value(m_pHeight) / kSizeScale;
}

// Every programmatic change passes through here; before Startup it is dropped.
void CSLPatchProjectionProps::SetRow(unsigned row, float value)
{
    if (m_pSet) {
        m_pSet->Initialise(row, value);
        m_pSet->repaint();
    }
}

// Longitude comes first in the arguments but is row 1. The second angle undoes the shift in
// GetLatitude: a quarter turn is 90 degrees, less 90, so the row shows 0.
void CSLPatchProjectionProps::SetLocation(float longitude, float secondAngle)
{
    SetRow(1, longitude / kTwoPi * 360.0f);
    SetRow(0, secondAngle / kTwoPi * 360.0f - 90.0f);
}

// A width of 0.5 is shown as 5, and GetWidth turns it back into 0.5.
void CSLPatchProjectionProps::SetSize(float width, float height)
{
    SetRow(2, width * kSizeScale);
    SetRow(3, height * kSizeScale);
}

void CSLPatchProjectionProps::SetActive(bool active)
{
    if (m_pSet)
        m_pSet->SetActive(active);
}
