/*
 * Keeps an image twice as wide as high, together with one rendered slice per light from which it
 * can be composed. Render results come in through AddNodeSlice or ReplaceNodeSlice with the
 * generation they were made for, and SyncSliceSet then brings the slices into line with a list of
 * lights. A change of size or window, or a discard, starts a new generation, which frees the
 * slices and makes late results be refused. The slice list and the serial list run in parallel and
 * must change together, under the recursive mutex.
 */
#include "scene/lightnode/CLiveRenderData.h"

#include "core/CCacheColour.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/lightnode/ILightNodeProjectSettings.h"

#include <QDebug>
#include <QString>

#include <algorithm>
#include <cmath>

namespace {

QByteArray LightName(const CLNSuperLight* light)
{
    return QString::fromWCharArray(light->GetName()).toUtf8();
}

} // namespace

CLiveRenderData::CLiveRenderData(int height, CCacheColour* image, eRawFormat format, bool live,
                                 ILightNodeProjectSettings* settings)
    : CLiveRenderDataBase(2 * height, height, image, false, format, live, settings)
{
}

CLiveRenderData::CLiveRenderData(unsigned height, bool live, ILightNodeProjectSettings* settings)
    : CLiveRenderDataBase(0, 0, nullptr, true, eRawFormatRGBAFloat, live, settings)
{
    // Virtual dispatch cannot reach a derived override during construction; the qualified name
    // makes that plain.
    CLiveRenderData::Initialise(static_cast<int>(height), 0.0f, 0.0f, 1.0f, false);
}

CLiveRenderData::~CLiveRenderData()
{
    FreeNodeSliceCache();
}

void CLiveRenderData::Initialise(int height, float horizontalOffset, float verticalOffset,
                                 float scale, bool flag)
{
    const std::lock_guard<std::recursive_mutex> lock(GetMutex());
    // Unchanged geometry returns early and so keeps the slices and the generation. Offsets must
    // match exactly, but scale has a tolerance: 1.00005 against a stored 1.0 counts as equal and
    // is not stored, so small steps cannot add up unnoticed.
    if (GetImage() && height == GetHeight() && horizontalOffset == m_fHorizontalOffset
        && verticalOffset == m_fVerticalOffset && std::fabs(scale - m_fScale) < 1e-4f
        && flag == m_bGeometryFlag)
        return;
    CLiveRenderDataBase::Initialise(2 * height, height);
    m_fScale = scale;
    m_fHorizontalOffset = horizontalOffset;
    m_fVerticalOffset = verticalOffset;
    m_bGeometryFlag = flag;
    // Rendered for the old size or window: compositing them now would read past their ends.
    StartGeneration();
}

float CLiveRenderData::GetHorizontalOffset() const
{
    const std::lock_guard<std::recursive_mutex> lock(GetMutex());
    return m_fHorizontalOffset;
}

float CLiveRenderData::GetVerticalOffset() const
{
    const std::lock_guard<std::recursive_mutex> lock(GetMutex());
    return m_fVerticalOffset;
}

float CLiveRenderData::GetScale() const
{
    const std::lock_guard<std::recursive_mutex> lock(GetMutex());
    return m_fScale;
}

bool CLiveRenderData::GetGeometryFlag() const
{
    const std::lock_guard<std::recursive_mutex> lock(GetMutex());
    return m_bGeometryFlag;
}

uint64_t CLiveRenderData::GetGeneration() const
{
    const std::lock_guard<std::recursive_mutex> lock(GetMutex());
    return m_nGeneration;
}

CLiveRenderData::SliceSet::iterator
CLiveRenderData::FindLightNodeFromSliceSet(SliceSet& sliceSet, const CLNSuperLight* light)
{
    return std::find_if(sliceSet.begin(), sliceSet.end(),
                        [light](const SliceEntry& entry) { return entry.first.first == light; });
}

bool CLiveRenderData::ReplaceNodeSlice(CLNSuperLight* light, CCacheColour* image,
                                       uint64_t generation)
{
    const std::lock_guard<std::recursive_mutex> lock(GetMutex());
    // A false return means the image was not taken and still belongs to the caller. After true it
    // belongs to this object, which frees it with delete[], so it must come from new[].
    if (generation != m_nGeneration)
        return false;
    const auto entry = FindLightNodeFromSliceSet(m_vecSliceSet, light);
    if (entry == m_vecSliceSet.end())
        return false;
    // A light rendered again into its own buffer passes the same pointer, which must be neither
    // freed nor made the spare. Otherwise the old buffer becomes the spare and the previous spare
    // is freed, so at most one is held back.
    if (entry->first.second != image) {
        delete[] m_pSpareSlice;
        m_pSpareSlice = entry->first.second;
        m_vecSliceSerials[size_t(entry - m_vecSliceSet.begin())] = ++m_nNextSerial;
    }
    entry->first.second = image;
    return true;
}

CCacheColour* CLiveRenderData::TakeSpareSlice(size_t pixels)
{
    const std::lock_guard<std::recursive_mutex> lock(GetMutex());
    // A new generation frees the spare, so a spare that is present fits the current size, and
    // comparing the pixel count with that size is enough.
    if (!m_pSpareSlice || pixels != size_t(GetWidth()) * size_t(GetHeight()))
        return nullptr;
    CCacheColour* spare = m_pSpareSlice;
    // The buffer now belongs to the caller; keeping the pointer here would lead to it being freed
    // twice.
    m_pSpareSlice = nullptr;
    return spare;
}

bool CLiveRenderData::AddNodeSlice(CLNSuperLight* light, CCacheColour* image,
                                   eBlendModeTypes mode, uint64_t generation)
{
    const std::lock_guard<std::recursive_mutex> lock(GetMutex());
    // Ownership follows the same rule as in ReplaceNodeSlice. The light is not looked up first: a
    // second call for it appends another entry, while the lookup finds the first.
    if (!light || !image || generation != m_nGeneration)
        return false;
    qDebug(" *** AddNodeSlice: %s - \"%s\"", GetName().c_str(), LightName(light).constData());
    m_vecSliceSet.push_back({{light, image}, mode});
    m_vecSliceSerials.push_back(++m_nNextSerial);
    return true;
}

void CLiveRenderData::FreeNodeSliceCache()
{
    const std::lock_guard<std::recursive_mutex> lock(GetMutex());
    for (SliceEntry& entry : m_vecSliceSet)
        delete[] entry.first.second;
    delete[] m_pSpareSlice;
    m_pSpareSlice = nullptr;
    m_vecSliceSet.clear();
    m_vecSliceSerials.clear();
}

void CLiveRenderData::DiscardNodeSlices()
{
    StartGeneration();
}

void CLiveRenderData::StartGeneration()
{
    const std::lock_guard<std::recursive_mutex> lock(GetMutex());
    // The new number, the freeing and the GenerationStarted call happen under one hold of the
    // lock, so no thread that takes the lock sees the new generation with old slices.
    // FreeNodeSliceCache locks again, which the recursive mutex allows.
    ++m_nGeneration;
    FreeNodeSliceCache();
    GenerationStarted();
}

// Builds a working set in the order of the given lights and swaps it in only when no renderable
// light lacks a slice. With slices for A and B and a list of C, A, where C is renderable, it
// reports C as missing and returns false; once C has been added, the set becomes C, A and the
// slice of B is freed.
bool CLiveRenderData::SyncSliceSet(std::vector<CLNSuperLight*>& lights,
                                   std::vector<CLNSuperLight*>* missingLights)
{
    // Asked before the data's mutex is taken: the project's node-list lock comes first.
    std::vector<char> renderable(lights.size(), 0);
    for (size_t i = 0; i < lights.size(); ++i)
        renderable[i] = lights[i] && GetProjectSettings()
                     && GetProjectSettings()->CanLightBeRendered(lights[i]);
    const std::lock_guard<std::recursive_mutex> lock(GetMutex());
    SliceSet working;
    std::vector<uint64_t> serials;
    bool missing = false;
    for (size_t i = 0; i < lights.size(); ++i) {
        CLNSuperLight* light = lights[i];
        // Lights skipped here never enter the working set, so a successful sync also frees any
        // slices they had.
        if (!light || (IsLive() && light->GetRenderToCard()))
            continue;
        const auto entry = FindLightNodeFromSliceSet(m_vecSliceSet, light);
        if (entry != m_vecSliceSet.end()) {
            // The blend mode is refreshed without a new serial, since the slice's pixels stay the
            // same.
            entry->second = light->GetMasterBlend();
            working.push_back(*entry);
            serials.push_back(m_vecSliceSerials[size_t(entry - m_vecSliceSet.begin())]);
        } else if (renderable[i]) {
            qDebug(" *** SyncSliceSet: (%s) Light \"%s\"does not seem to have completed its "
                   "render yet.",
                   GetName().c_str(), LightName(light).constData());
            missing = true;
            if (missingLights)
                missingLights->push_back(light);
        } else {
            qDebug(" *** SyncSliceSet: (%s) Light \"%s\"cannot be found, but it is marked as "
                   "not renderable so is OK to ignore.",
                   GetName().c_str(), LightName(light).constData());
        }
    }
    if (missing) {
        qDebug(" *** SyncSliceSet: Not continuing with sync as some light slices have not come "
               "as rendered yet.");
        // Leaves before anything is freed or swapped, so the previous slices stay usable; only
        // their blend modes may have been updated.
        return false;
    }
    for (SliceEntry& entry : m_vecSliceSet) {
        const CCacheColour* image = entry.first.second;
        const bool kept = std::any_of(working.begin(), working.end(), [image](const SliceEntry& e) {
            return e.first.second == image;
        });
        if (!kept) {
            // The name is read through the stored pointer, so a light must still exist when its
            // slice is dropped.
            qDebug("SyncSliceSet: (%s) Light \"%s\"memory deleted as not in working set any "
                   "more.",
                   GetName().c_str(), LightName(entry.first.first).constData());
            delete[] entry.first.second;
        }
    }
    m_vecSliceSet = std::move(working);
    m_vecSliceSerials = std::move(serials);
    return true;
}

bool CLiveRenderData::GetValueAtNormalisedPos(float u, float v, Imath::Color4<float>& colour)
{
    const std::lock_guard<std::recursive_mutex> lock(GetMutex());
    // Only the upper bound is tested here; negative positions and NaN are caught by the row and
    // column checks.
    if (u > 1.0f || v > 1.0f || !GetImage())
        return false;
    const int height = GetHeight();
    // Undoes the window's offset and scale. With height 101, offset 0.25 and scale 0.5, v = 0.5
    // gives 100 * 0.25 / 0.5 = row 50, and u = 0.5 with the same offset gives column 100 of 202.
    const float row =
        std::trunc(static_cast<float>(height - 1) * (v - m_fVerticalOffset) / m_fScale);
    const float column =
        std::trunc(static_cast<float>(2 * height - 2) * (u - m_fHorizontalOffset) / m_fScale);
    // The negated comparisons also reject NaN, as from 0 / 0 with a zero scale. This must come
    // before the casts, because converting an out-of-range float to size_t is undefined.
    if (!(row >= 0.0f) || !(column >= 0.0f) || row >= static_cast<float>(height)
        || column >= static_cast<float>(GetWidth()))
        return false;
    const CCacheColour& pixel =
        GetImage()[static_cast<size_t>(row) * static_cast<size_t>(2 * height)
                   + static_cast<size_t>(column)];
    colour = Imath::Color4<float>(pixel.r, pixel.g, pixel.b, pixel.a);
    return true;
}
