/*
 * Checks a running session for damage, with each check returning an empty string when it passes or
 * does not apply, and otherwise a sentence that says what went wrong. One check asks the host for
 * an answer, one reads the values of lights and visible sliders, and two compare the project's
 * saved text around a round trip, through undo and redo or through a file on disk. The round trips
 * wait for the model to load before they take their first snapshot, and they report a mismatch by
 * the first byte that differs.
 */
#include "CSoakChecks.h"

#include "CSoakHost.h"

#include "app/CMainUI.h"
#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "render/CGlowvexController.h"
#include "panels/CSuperLightProperties.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/project/CLightCore.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <sstream>

namespace
{
const float kTwoPi = 6.2831855f;
const float kPi = 3.1415927f;
// Widens both ends of a range so that float rounding at a limit does not count as an error: a
// longitude of 6.28323 still passes against 6.2831855.
const float kSlack = 1e-4f;

// The line that holds byte at, after the two lines before it, which name its element.
std::string Line(const std::string& text, size_t at)
{
    size_t begin = at;
    // The first pass finds the newline before the line that holds the byte, and the next two step
    // back a line each. In "a\nb\nc\nd" with at = 6, begin goes 5, 3, 1, then moves past the
    // newline to 2, which gives "b c d".
    for (int line = 0; line < 3 && begin > 0; ++line) {
        const size_t start = text.rfind('\n', begin - 1);
        begin = start == std::string::npos ? 0 : start;
    }
    begin += text[begin] == '\n' ? 1 : 0;
    // On the last line find returns npos, so the minimum with the size ends the excerpt at the end
    // of the text. The 400-byte cap counts from the first of the three lines.
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string lines = text.substr(begin, std::min<size_t>(end - begin, 400));
    std::replace(lines.begin(), lines.end(), '\n', ' ');
    return lines;
}

// The limits count as inside, and NaN or infinity fails whatever the range.
bool Within(float value, float low, float high)
{
    return std::isfinite(value) && value >= low - kSlack && value <= high + kSlack;
}
} // namespace

std::string FirstDifference(const std::string& before, const std::string& after)
{
    // When one text is a prefix of the other, the scan stops at the shorter one's size, and the
    // two sizes in the message show which text ran on.
    size_t at = 0;
    while (at < before.size() && at < after.size() && before[at] == after[at])
        ++at;
    return "at byte " + std::to_string(at) + " (of " + std::to_string(before.size()) + " and " +
           std::to_string(after.size()) + "): before [" + Line(before, at) + "] after [" +
           Line(after, at) + "]";
}

CSoakChecks::CSoakChecks(CMainUI& controller, CSoakHost& host, const QString& folder)
    : m_rController(controller), m_rHost(host), m_strFolder(folder)
{
}

std::string CSoakChecks::Ping()
{
    std::string result, error;
    if (!m_rHost.Request("running", result, error))
        return "no answer to the ping: " + error;
    return result == "ZARIM_OK true" ? std::string() : "the ping answered " + result;
}

std::string CSoakChecks::Ranges()
{
    RUZOrAvaruziVazoridu& project = m_rController.GetCore().GetProjectSettings();
    // Held until the function returns, so the node list stays locked through the slider checks as
    // well.
    std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
    for (const CLightNodeBase* node : project.GetLightNodes())
    {
        std::ostringstream out;
        out << "light " << node->m_nNodeId << ": ";
        if (!Within(node->GetLongitude(), 0.0f, kTwoPi))
            out << "longitude " << node->GetLongitude();
        else if (!Within(node->GetLatitude(), 0.0f, kPi))
            out << "latitude " << node->GetLatitude();
        else if (!std::isfinite(node->GetScaleX()) || !std::isfinite(node->GetScaleY()) ||
                 node->GetScaleX() < 0.0f || node->GetScaleY() < 0.0f)
            out << "size " << node->GetScaleX() << " x " << node->GetScaleY();
        else if (!std::isfinite(node->GetEulerZRotation()) || !std::isfinite(node->GetDolly()) ||
                 !std::isfinite(node->GetDAScaler()))
            out << "rotation " << node->GetEulerZRotation() << ", dolly " << node->GetDolly()
                << ", scaler " << node->GetDAScaler();
        else if (const auto* light = dynamic_cast<const CLNSuperLight*>(node);
                 light && (!std::isfinite(light->m_RenderableNodeData.m_fValueMultiplier) ||
                           !std::isfinite(light->m_RenderableNodeData.m_fAlphaMultiplier)))
            out << "brightness " << light->m_RenderableNodeData.m_fValueMultiplier
                << ", opacity " << light->m_RenderableNodeData.m_fAlphaMultiplier;
        else
            continue;
        return out.str() + " is out of range";
    }
    // A null or different handler gives a null panel, and the sliders are then skipped, as they
    // are while the panel is hidden or shows no light.
    auto* handler = dynamic_cast<CSuperLightNodeGuiHandler*>(m_rController.GetNodeGuiHandler());
    CSuperLightProperties* panel = handler ? handler->GetPanel() : nullptr;
    if (!panel || !panel->isVisible() || !panel->GetCurrentSuperLightNode())
        return std::string();
    for (const CSliderSet* set : panel->findChildren<CSliderSet*>())
    {
        if (!set->isVisible())
            continue;
        for (unsigned row = 0; row < set->m_nSliderCount; ++row)
        {
            const CSlider& slider = set->m_pSliders[row];
            // A set without the array lets no row exceed its top.
            const bool overMax = set->m_pbAllowOverMax && set->m_pbAllowOverMax[row];
            // A split row runs on past its track's end to its upper value.
            const float top = slider.m_bSplitRange
                                  ? std::max(slider.m_fMaxValue, slider.m_fUpperValue)
                                  : slider.m_fMaxValue;
            // With a maximum of 1 and an upper value of 1.5, a split row may hold 1.4, while an
            // unsplit one may not.
            const float value = slider.m_fCurrentValue;
            if (std::isfinite(value) && value >= slider.m_fMinValue - kSlack &&
                (overMax || value <= top + kSlack))
                continue;
            std::ostringstream out;
            out << "the slider \"" << (slider.m_pszLabel ? slider.m_pszLabel : "?") << "\" (row "
                << row + 1 << " in " << set->parentWidget()->metaObject()->className() << ") holds "
                << value
                << " outside " << slider.m_fMinValue << " to " << top;
            return out.str();
        }
    }
    return std::string();
}

bool CSoakChecks::ModelLoaded()
{
    CGlowvexController* view = m_rController.GetGlowvexController();
    // Without a view there is nothing to wait for. qWaitFor keeps processing events while it
    // polls, so the application's event-driven work goes on, and it returns false after 120000 ms.
    return !view || QTest::qWaitFor([view] { return !view->IsModelLoading(); }, 120000);
}

bool CSoakChecks::Save(std::string& text)
{
    char* bytes = nullptr;
    unsigned size = 0;
    if (!m_rController.SaveProjectToStream(&bytes, size))
        return false;
    // The buffer belongs to the caller after a successful save: it is copied by its size, not up
    // to a terminator, then freed with delete[]. A failed save leaves text as it was.
    text.assign(bytes, size);
    delete[] bytes;
    return true;
}

std::string CSoakChecks::UndoThenRedo()
{
    // Flushed before the current entry is read, so the tests below see the undo state after the
    // flush.
    m_rController.FlushUndoBuffer();
    const CUndoEntry* current = m_rController.GetCore().GetCurrentUndoNode();
    // The check passes without running when there is no finalised entry to undo, or while a node
    // modifier is still active.
    if (!current || current->m_bUndonePastStart || !current->m_bFinalised ||
        m_rController.GetNodeModifierCount() > 0)
        return std::string();
    std::string before, after;
    if (!ModelLoaded())
        return "the project's model did not load in 120 s";
    if (!Save(before))
        return "the project did not save before the undo";
    // Counts only the checks that reach the undo, so skipped calls do not add to it.
    ++m_nUndoChecks;
    m_rController.slotMenuEditUndo();
    m_rController.slotMenuEditRedo();
    if (!Save(after))
        return "the project did not save after the redo";
    return before == after ? std::string()
                           : "undo then redo changed the project " +
                                 FirstDifference(before, after);
}

std::string CSoakChecks::SaveThenReopen()
{
    const std::string path = QFile::encodeName(m_strFolder + "/soak.qmb").toStdString();
    std::string saved, reopened;
    if (!ModelLoaded())
        return "the project's model did not load in 120 s";
    // Taken before the project is replaced by its reopened copy. Both snapshots come from the
    // stream save, so the file's own bytes are never compared.
    if (!Save(saved))
        return "the project did not save";
    if (!m_rController.SaveProject(path))
        return "the project did not save to " + path;
    m_rController.LoadProject(path);
    // Loading can start the model again, so the second snapshot waits for it just as the first
    // did.
    if (!ModelLoaded())
        return "the reopened project's model did not load in 120 s";
    if (!Save(reopened))
        return "the reopened project did not save";
    return saved == reopened ? std::string()
                             : "the reopened project saves differently " +
                                   FirstDifference(saved, reopened);
}
