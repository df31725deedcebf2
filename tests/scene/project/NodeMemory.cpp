// The node list, the project's end, a trial project and the lights the undo history brings back,
// in a program whose operator new fails on request: the Nth allocation of the test's thread
// fails, alone or with every one after it (a shortage that lasts).
#include "CoreFakes.h"
#include "../support/FailingOperatorNew.h"

#include "scene/lightnode/CLNSuperLight.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

thread_local bool tbCounting = false;
thread_local long tlCount = 0;
thread_local long tlFailAt = 0;
thread_local bool tbLasting = false;

// Counts the allocations of the thread while it lives; failAt 0 fails none.
class CShortage
{
public:
    explicit CShortage(long failAt = 0, bool lasting = false)
    {
        tlCount = 0;
        tlFailAt = failAt;
        tbLasting = lasting;
        tbCounting = true;
    }
    ~CShortage() { tbCounting = false; }
    CShortage(const CShortage&) = delete;
    CShortage& operator=(const CShortage&) = delete;
    long Count() const { return tlCount; }
};

} // namespace

bool AllocationFailsNow(std::size_t)
{
    if (!tbCounting)
        return false;
    ++tlCount;
    return tlFailAt > 0 && (tbLasting ? tlCount >= tlFailAt : tlCount == tlFailAt);
}

namespace {

struct CFailure
{
    const char* m_szName;
    bool m_bLasting;
};

const CFailure g_aFailures[] = {{"one allocation", false}, {"every allocation from then on", true}};

// Every failure point of a command of count allocations, or at most most of them spread evenly,
// and one past its end.
std::vector<long> FailurePoints(long count, long most = 400)
{
    std::vector<long> points;
    for (long i = 0; i < std::min(count, most); ++i)
        points.push_back(count <= most ? i + 1 : 1 + i * (count - 1) / (most - 1));
    points.push_back(count + 1);
    return points;
}

// Tells nothing and allocates nothing, so that a restore is the core's allocations alone.
class CQuietHistory final : public IGuiHistory
{
public:
    void RolledBackNodeChange(int, bool, bool) override {}
    void RolledBackNodeAdd(CLightNodeBase*, CLightNodeBase*) override {}
    void RolledBackNodeDelete(CLightNodeBase*) override {}
    void RolledBackNodeSwap(int, int) override {}
    void RollBackError(const char*) override {}
    void RolledForwardNodeChange(int, bool, bool) override {}
    void RolledForwardNodeAdd(CLightNodeBase*) override {}
    void RolledForwardNodeDelete(CLightNodeBase*) override {}
    void RolledForwardNodeSwap(int, int) override {}
    void RollForwardError(const char*) override {}
    void RefreshHistoryChangeComplete() override {}
};

std::vector<uint32_t> Ids(const std::vector<CLightNodeBase*>& nodes)
{
    std::vector<uint32_t> ids;
    for (const CLightNodeBase* node : nodes)
        ids.push_back(node->m_nNodeId);
    return ids;
}

// A core with lights made as the person makes them, one of them deleted.
class CCoreWithLights
{
public:
    explicit CCoreWithLights(int lights)
    {
        m_Timer.m_pCore = &m_Test.m_Core;
        for (int i = 0; i < lights; ++i)
            m_Test.m_Core.CreateNode(eLNT_SuperLight, m_Timer);
        m_Test.m_Core.DeleteNode(*Project().GetLightNodes().front(), m_Timer);
    }

    RUZOrAvaruziVazoridu& Project() { return m_Test.m_Core.GetProjectSettings(); }

    CTestCore m_Test;
    CFakeRefreshTimer m_Timer;
};

TEST(NodeListMemoryTest, DeletingLightsOneByOneAllocatesOnlyAsTheDeletedListGrows)
{
    CCoreWithLights core(301);
    RUZOrAvaruziVazoridu& project = core.Project();
    long count = 0;
    {
        const CShortage counted;
        while (!project.GetLightNodes().empty())
            project.DeleteNode(*project.GetLightNodes().back());
        count = counted.Count();
    }
    EXPECT_EQ(project.GetDeletedNodes().size(), 301u);
    // Doubling from one: nine times for 300 lights.
    EXPECT_LE(count, 20);
}

class NodeMemoryTest : public ::testing::TestWithParam<CFailure>
{
};

// The room for the deleted list is made before any light moves there.
TEST_P(NodeMemoryTest, DeleteAllLightNodesMovesEveryLightOrNone)
{
    const CFailure& failure = GetParam();
    long count = 0;
    {
        CCoreWithLights core(40);
        const CShortage counted;
        core.Project().DeleteAllLightNodes();
        count = counted.Count();
    }
    for (const long failAt : FailurePoints(count)) {
        SCOPED_TRACE(failAt);
        CCoreWithLights core(40);
        RUZOrAvaruziVazoridu& project = core.Project();
        const std::vector<uint32_t> listed = Ids(project.GetLightNodes());
        const std::vector<uint32_t> deleted = Ids(project.GetDeletedNodes());
        try {
            const CShortage shortage(failAt, failure.m_bLasting);
            project.DeleteAllLightNodes();
        } catch (const std::bad_alloc&) {
            EXPECT_EQ(Ids(project.GetLightNodes()), listed);
            EXPECT_EQ(Ids(project.GetDeletedNodes()), deleted);
            EXPECT_EQ(project.GetNodeCount(), listed.size());
            continue;
        }
        std::vector<uint32_t> all = deleted;
        all.insert(all.end(), listed.begin(), listed.end());
        EXPECT_TRUE(project.GetLightNodes().empty());
        EXPECT_EQ(Ids(project.GetDeletedNodes()), all);
        EXPECT_EQ(project.GetNodeCount(), 0u);
    }
}

// A core, its project, its lights (listed and deleted) and its undo history end with no memory
// left at all.
TEST(NodeListMemoryTest, ACoreWithLightsEndsWithNoMemoryLeft)
{
    auto core = std::make_unique<CCoreWithLights>(40);
    ASSERT_EQ(core->Project().GetLightNodes().size(), 39u);
    ASSERT_EQ(core->Project().GetDeletedNodes().size(), 1u);
    long count = 0;
    {
        const CShortage none(1, true);
        core.reset();
        count = none.Count();
    }
    EXPECT_EQ(count, 0);
}

// Whatever allocation of the trial read fails, the trial ends (false, or the failure passed on)
// and the counters it shares with the open project are as they were.
TEST_P(NodeMemoryTest, ATrialProjectEndsWhereverItRunsOutOfMemory)
{
    const CFailure& failure = GetParam();
    CCoreWithLights core(4);
    std::string text;
    ASSERT_TRUE(core.Project().WriteProjectText(text));
    RUZOrAvaruziVazoridu::sm_mapAreaLightTextureCRCs = {{3, 30}, {5, 50}};
    RUZOrAvaruziVazoridu::sm_mapAreaLightTransformCRCs = {{7, 70}};
    const uint32_t uniqueLights = RUZOrAvaruziVazoridu::sm_nUniqueLightCount;
    const std::map<uint32_t, uint32_t> textureCRCs =
        RUZOrAvaruziVazoridu::sm_mapAreaLightTextureCRCs;
    const std::map<uint32_t, uint32_t> transformCRCs =
        RUZOrAvaruziVazoridu::sm_mapAreaLightTransformCRCs;
    CFakeProjectDataController data;
    long count = 0;
    {
        const CShortage counted;
        ASSERT_TRUE(RUZOrAvaruziVazoridu::IsLoadableProjectText(text.c_str(), data));
        count = counted.Count();
    }
    int loadable = 0;
    int refused = 0;
    int thrown = 0;
    for (const long failAt : FailurePoints(count)) {
        SCOPED_TRACE(failAt);
        try {
            const CShortage shortage(failAt, failure.m_bLasting);
            ++(RUZOrAvaruziVazoridu::IsLoadableProjectText(text.c_str(), data) ? loadable
                                                                                : refused);
        } catch (const std::bad_alloc&) {
            ++thrown;
        }
        EXPECT_EQ(RUZOrAvaruziVazoridu::sm_nUniqueLightCount, uniqueLights);
        EXPECT_EQ(RUZOrAvaruziVazoridu::sm_mapAreaLightTextureCRCs, textureCRCs);
        EXPECT_EQ(RUZOrAvaruziVazoridu::sm_mapAreaLightTransformCRCs, transformCRCs);
        if (HasFailure())
            break;
    }
    EXPECT_GT(thrown + refused, 0);
    EXPECT_GT(loadable, 0) << "the point past the end";
}

// A deleted light brought back by Undo and a made one brought back by Redo: with the allocation
// failing, the light is in the project and the step done, or neither; the light is never lost
// (the sanitizer's leak check at the program's end tells).
TEST_P(NodeMemoryTest, ALightTheHistoryBringsBackIsOwnedOnEveryPath)
{
    const CFailure& failure = GetParam();
    struct CStep
    {
        const char* m_szName;
        void (*m_pPrepare)(CCoreWithLights&);
        bool (*m_pRun)(CLightCore&, IGuiHistory&);
    };
    const CStep steps[] = {
        {"Undo of a delete", [](CCoreWithLights&) {},
         [](CLightCore& c, IGuiHistory& h) { return c.RollBackUndo(h); }},
        {"Redo of a made light",
         [](CCoreWithLights& c) {
             c.m_Test.m_Core.CreateNode(eLNT_SuperLight, c.m_Timer);
             CQuietHistory history;
             ASSERT_TRUE(c.m_Test.m_Core.RollBackUndo(history));
         },
         [](CLightCore& c, IGuiHistory& h) { return c.RollForwardUndo(h); }},
    };
    CQuietHistory history;
    for (const CStep& step : steps) {
        SCOPED_TRACE(step.m_szName);
        long count = 0;
        std::vector<uint32_t> done;
        {
            CCoreWithLights core(3);
            step.m_pPrepare(core);
            const CShortage counted;
            ASSERT_TRUE(step.m_pRun(core.m_Test.m_Core, history));
            count = counted.Count();
            done = Ids(core.Project().GetLightNodes());
        }
        for (const long failAt : FailurePoints(count)) {
            SCOPED_TRACE(failAt);
            CCoreWithLights core(3);
            step.m_pPrepare(core);
            CLightCore& lights = core.m_Test.m_Core;
            const std::vector<uint32_t> before = Ids(core.Project().GetLightNodes());
            const CUndoEntry* current = lights.GetCurrentUndoNode();
            try {
                const CShortage shortage(failAt, failure.m_bLasting);
                EXPECT_TRUE(step.m_pRun(lights, history));
            } catch (const std::bad_alloc&) {
                EXPECT_EQ(Ids(core.Project().GetLightNodes()), before);
                EXPECT_EQ(lights.GetCurrentUndoNode(), current);
                continue;
            }
            EXPECT_EQ(Ids(core.Project().GetLightNodes()), done);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, NodeMemoryTest, ::testing::ValuesIn(g_aFailures),
                         [](const ::testing::TestParamInfo<CFailure>& info) {
                             return info.param.m_bLasting ? "Lasting" : "Once";
                         });

} // namespace
