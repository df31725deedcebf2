// Render jobs render copies of their lights taken as they start: edits the GUI thread makes
// while the bands run reach the next job only, and a band that fails fails its job.
#include "CSerialBands.h"
#include "RenderFakes.h"

#include "scene/lightnode/CLNSuperLight.h"
#include "scene/lightnode/CLiveRenderSettings.h"
#include "scene/lightnode/CProductionRenderParameters.h"
#include "scene/lightnode/CSuperLightLNUndoEntryDataBlock.h"
#include "scene/lightnode/IProgressCallback.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <vector>

namespace {

constexpr float g_fPi = 3.1415927f;

// Opens the gate of the first progress step it hears; later steps pass.
class CGatedProgress : public IProgressCallback
{
public:
    void SetProgressBarTitle(const char*) override {}
    void SetProgressBarText(const char*) override {}
    void HideProgressBar() override {}
    void CloseProgressBar() override {}
    void UpdateProgressBar(float) override { m_Gate.Wait(); }

    CGate m_Gate;
};

class LightSnapshotTest : public CManagerFixture
{
protected:
    // A bulb light, large, on the equator: the middle rows of the map show it.
    CLNSuperLight* AddSuperLight(float longitude)
    {
        auto* light = new CLNSuperLight(eLNT_SuperLight, m_Test.m_Notifier, m_Test.m_Controller);
        light->m_nNodeId = 200 + static_cast<unsigned>(m_Test.m_Project.GetLightNodes().size());
        light->UpdateDimensions(0.8f, 0.8f);
        light->UpdatePosition(longitude, g_fPi / 2.0f);
        m_Test.m_Project.AddNode(std::unique_ptr<CLightNodeBase>(light));
        return light;
    }

    // A production map of 160 x 80 pixels in memory. With progress, the GUI thread runs edit
    // once the first band is done, while the others wait to start.
    std::vector<CCacheColour> RenderMap(IProgressCallback* progress = nullptr,
                                        CGate* gate = nullptr,
                                        const std::function<void()>& edit = {})
    {
        CProductionRenderParameters parameters;
        parameters.m_bSuperSampling = false;
        parameters.m_pProgressCallback = progress;
        CRenderJob* job = NewProduction(parameters, "", 160);
        job->m_nOutputKind = CRenderJob::sm_nOutputMemory;
        std::vector<CCacheColour> map;
        m_Requester.m_OnComplete = [&](CRenderJob& done) {
            map.assign(done.GetOutputImage(), done.GetOutputImage() + 160 * 80);
        };
        const size_t events = m_Requester.m_vEvents.size();
        EXPECT_TRUE(m_Manager.AddRenderJob(job));
        if (gate) {
            EXPECT_TRUE(gate->WaitForArrival());
            edit();
            gate->Open();
        }
        EXPECT_TRUE(WaitForEvents(events + 1));
        EXPECT_EQ(m_Requester.m_vEvents.back().m_cKind, 'C');
        return map;
    }
};

bool SameMap(const std::vector<CCacheColour>& a, const std::vector<CCacheColour>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b || a[i].a != b[i].a)
            return false;
    return true;
}

struct EditCase
{
    const char* m_szName;
    std::function<void(CLNSuperLight&, CLNSuperLight&)> m_Edit;
};

void PrintTo(const EditCase& edit, std::ostream* stream)
{
    *stream << edit.m_szName;
}

class ProductionEditTest : public LightSnapshotTest, public testing::WithParamInterface<EditCase>
{
};

} // namespace

// The map shows the light as it was when the render started, however the GUI thread rewires,
// restores or moves it meanwhile; the next render shows the edit.
TEST_P(ProductionEditTest, LeavesTheLightWhole)
{
    const CSerialBands serial;
    CLNSuperLight* light = AddSuperLight(g_fPi);
    CLNSuperLight* other = AddSuperLight(g_fPi / 2.0f);
    other->m_eMasterShader = eST_Gradient;
    other->UpdateLightShaderConnections();
    const std::vector<CCacheColour> before = RenderMap();

    CGatedProgress progress;
    const std::vector<CCacheColour> during =
        RenderMap(&progress, &progress.m_Gate, [&] { GetParam().m_Edit(*light, *other); });
    EXPECT_TRUE(SameMap(during, before));
    EXPECT_FALSE(SameMap(RenderMap(), before));
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ProductionEditTest,
    testing::Values(
        // What a panel does: another master shader and a value override, then the rewire.
        EditCase{"Rewire",
                 [](CLNSuperLight& light, CLNSuperLight&) {
                     light.m_eMasterShader = eST_Flat;
                     light.m_abOverride[2] = true;
                     light.m_aeChannelShader[2] = eST_Gradient;
                     light.UpdateLightShaderConnections();
                 }},
        // An undo step that restores another state of the light: every setting at once.
        EditCase{"Undo",
                 [](CLNSuperLight& light, CLNSuperLight& other) {
                     CSuperLightLNUndoEntryDataBlock state;
                     other.WriteToUndoBuffer(state, other.m_nNodeId);
                     light.CopyFromUndoBuffer(state, false);
                 }},
        // What a host's position request does.
        EditCase{"Move",
                 [](CLNSuperLight& light, CLNSuperLight&) {
                     light.UpdatePosition(light.GetLongitude() + 0.4f, light.GetLatitude() - 0.3f);
                 }}),
    [](const testing::TestParamInfo<EditCase>& info) { return info.param.m_szName; });

// A production map whose band fails is reported failed and leaves no file behind: neither the
// map under its final name nor the temporary file.
TEST_F(CManagerFixture, FailedProductionBandFailsTheRenderAndWritesNoFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CRenderManager manager(m_Test.m_Project, "Writing Manager", m_Conversion);
    manager.SetColourProcessorBuilder(&BuildExposureProcessor);
    manager.Startup();
    AddLight({0.5f, 0.5f, 0.5f, 1.0f})->m_bFail = true;
    CProductionRenderParameters parameters;
    const QByteArray path = QDir(folder.path()).filePath("map.exr").toLocal8Bit();
    qstrncpy(parameters.m_szOutputPath, path.constData(), sizeof parameters.m_szOutputPath);
    CRenderJob* job = NewProduction(parameters, folder.path().toStdString(), 64);
    job->m_pManager = &manager;
    ASSERT_TRUE(manager.AddRenderJob(job));
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(m_Requester.Kinds(), "F");
    EXPECT_FALSE(QFile::exists(QString::fromLocal8Bit(path)));
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

// A canvas or preview job whose band fails runs again from new copies of its lights; one that
// keeps failing is given up after its last run and reported skipped.
TEST_F(CManagerFixture, FailedCanvasAndPreviewBandsRunTheJobAgain)
{
    const struct
    {
        const char* m_szName;
        bool m_bCanvas;
        int m_nFailingRuns;
        char m_cOutcome;
        int m_nRuns;
    } cases[] = {{"canvas, one failed run", true, 1, 'C', 2},
                 {"canvas, failing always", true, 99, 'S', 3},
                 {"preview, one failed run", false, 1, 'C', 2},
                 {"preview, failing always", false, 99, 'S', 3}};
    CScriptedLight* light = AddLight({0.25f, 0.5f, 0.75f, 1.0f});
    CLiveRenderSettings target(8, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_szName);
        light->m_nFailingCopies = c.m_nFailingRuns;
        light->m_nCopies = 0;
        m_Requester.m_vEvents.clear();
        CCacheColour last{};
        m_Requester.m_OnComplete = [&](CRenderJob& done) {
            const CCacheColour* image = c.m_bCanvas ? done.m_vecSliceList.at(0).first.second
                                                    : done.GetOutputImage();
            last = image[done.GetRenderWidth() * done.GetRenderHeight() - 1];
        };
        ASSERT_TRUE(m_Manager.AddRenderJob(c.m_bCanvas ? NewCanvasJob(target) : NewPreview(light)));
        ASSERT_TRUE(WaitForEvents(1));
        EXPECT_EQ(m_Requester.Kinds(), std::string(1, c.m_cOutcome));
        EXPECT_EQ(light->m_nCopies, c.m_nRuns);
        if (c.m_cOutcome == 'C') {
            EXPECT_EQ(last.b, 0.75f);
        }
    }
}
