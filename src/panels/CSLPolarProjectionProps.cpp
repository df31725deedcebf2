/*
 * Supplies the rows for the spherical variant of the projection panel and leaves the rest to the
 * base class. Startup copies the templates, has the base create the slider set, lays it out,
 * points the inherited row pointers at the copies and then calls FinishStartup.
 */
#include "panels/CSLPolarProjectionProps.h"

#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "kit/CZarimGridLayout.h"

#include <algorithm>

namespace {

// The last row has id 5 but sits at index 4, so ids and positions are not interchangeable here.
const CSlider g_polarRows[] = {
    {0, 0.0f, 0.0f, -90.0f, 90.0f, 0, 0, 0, 0, 0, 0, false, 0.0f, 2, 1.0f, false,
     "Set latitude of light node", "Latitude"},
    {1, 0.0f, 180.0f, 0.0f, 359.99f, 0, 0, 0, 0, 0, 0, false, 0.0f, 2, 1.0f, false,
     "Set longitude of light node", "Longitude"},
    {2, 0.0f, 100.0f, 1.0f, 50.0f, 0, 0, 0, 0, 0, 0, true, 100.0f, 2, 1.0f, false,
     "Set width of light node", "Width"},
    {3, 0.0f, 100.0f, 1.0f, 50.0f, 0, 0, 0, 0, 0, 0, true, 100.0f, 2, 1.0f, false,
     "Set height of light node", "Height"},
    {5, 0.0f, 0.0f, 0.0f, 359.99f, 0, 0, 0, 0, 0, 0, false, 0.0f, 2, 1.0f, false,
     "Set rotation of light node", "Rotation"},
};
constexpr unsigned kPolarRowCount = sizeof(g_polarRows) / sizeof(g_polarRows[0]);

} // namespace

CSLPolarProjectionProps::CSLPolarProjectionProps(ISliderSetHandler& handler,
                                                 QWidget* propertiesPanel)
    : CSLWorldProjectionProps(handler, propertiesPanel)
{
}

bool CSLPolarProjectionProps::Startup()
{
    // Once the rows exist a further call only reports whether the set was made.
    if (m_pRows)
        return m_pMainSet != nullptr;
    m_pRows.reset(new CSlider[kPolarRowCount]);
    std::copy(std::begin(g_polarRows), std::end(g_polarRows), m_pRows.get());
    m_pMainSet = CreateSet(m_pRows.get(), kPolarRowCount);
    // Longitude and rotation are full-circle angles, so their edit fields wrap. The numbers are
    // array positions, which is why rotation is 4 and not its id 5.
    m_pMainSet->SetEditControlToWrap(1);
    m_pMainSet->SetEditControlToWrap(4);
    new CZarimGridLayout(this, m_pMainSet);

    // These must follow the order of the template table; moving a row there means changing its
    // index here.
    m_pLatitude = &m_pRows[0];
    m_pLongitude = &m_pRows[1];
    m_pWidth = &m_pRows[2];
    m_pHeight = &m_pRows[3];
    m_pRotation = &m_pRows[4];
    FinishStartup();
    return true;
}
