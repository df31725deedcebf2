/*
 * Tests the light list widget against a fake manager that records both render requests and
 * controller calls. The fixture creates lights 3, 5 and 8 but no rows; each test adds the rows it
 * needs, and a later row goes on top of the earlier ones. The thumbnail tests answer a recorded
 * request by hand and look at the row's pixels. The others send mouse, tooltip and drop events or
 * call the list directly, then check the log, the raised signals or the rows and nodes.
 */
#include "LightPanelTestSupport.h"

#include "panels/CLightNodeListBox.h"
#include "panels/CLightNodeListItem.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

class LightNodeListBoxFixture : public ::testing::Test
{
protected:
    // A QRect made from two corners includes both, so the list is 300 by 327 pixels. The one
    // manager fills all four interface parameters.
    LightNodeListBoxFixture()
        : m_List(nullptr, QRect(QPoint(0, 0), QPoint(299, 326)), m_Manager, m_Manager, m_Manager,
                 m_Manager)
    {
        for (unsigned id : {3u, 5u, 8u})
            m_vecLights.push_back(MakeLight(m_Manager, id, L"Light " + std::to_wstring(id)));
    }

    // The six numbers are the messages the row raises through the list: 4096 for a press, 4097 for
    // a double click and 4098 to 4101 for the tick boxes. The row is handed to the list, and the
    // tests don't delete it.
    CLightNodeListItem* AddRow(CLightNodeBase* node, bool select = false)
    {
        auto* row = new CLightNodeListItem(node, 4096, 4097, 4098, 4099, 4100, 4101);
        m_List.AddItem(row, select, nullptr);
        return row;
    }

    // The button that caused the event follows from the type, while the caller says which buttons
    // are held: left during press and move, none at the release.
    void Send(QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, pos, m_List.mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&m_List, &event);
    }

    // A left-button drag through the points.
    void Drag(const std::vector<QPoint>& points)
    {
        Send(QEvent::MouseButtonPress, points.front(), Qt::LeftButton);
        // Starts at the second point because the press used the first; the list of points must not
        // be empty.
        for (size_t i = 1; i < points.size(); ++i)
            Send(QEvent::MouseMove, points[i], Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, points.back(), Qt::NoButton);
    }

    // A left click at a point of the widget; the list takes the point less (1, 3).
    void Click(int x, int y)
    {
        Send(QEvent::MouseButtonPress, QPoint(x, y), Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, QPoint(x, y), Qt::NoButton);
    }

    // Declaration order matters: the list is built from the manager and its rows point to the
    // lights, so the list comes last and is destroyed first.
    CSyncRenderManager m_Manager;
    std::vector<std::unique_ptr<CLNSuperLight>> m_vecLights;
    CLightNodeListBox m_List;
};

// Drag and drop events keep only a plain pointer to the data, so the caller has to hold the result
// until they have been sent.
std::unique_ptr<QMimeData> PresetData(const char* text)
{
    auto data = std::make_unique<QMimeData>();
    data->setData("zarim/preset", QByteArray(text));
    return data;
}

} // namespace

TEST_F(LightNodeListBoxFixture, ThumbnailsAreRequestedAndLandInTheRowOfTheirNode)
{
    // Set before the row is added, because adding the row sends the request. The expected exposure
    // is the reciprocal, 1 / 4 = 0.25.
    m_vecLights[1]->m_RenderableNodeData.m_fValueMultiplier = 4.0f;
    CLightNodeListItem* row3 = AddRow(m_vecLights[0].get());
    CLightNodeListItem* row5 = AddRow(m_vecLights[1].get());
    // Each added row asks once, in the order of adding, so request 1 belongs to node 5.
    ASSERT_EQ(m_Manager.m_vecRequests.size(), 2u);
    // Refers into the vector, so it is valid only until the requests are cleared further down.
    const CSyncRenderManager::CRequest& request = m_Manager.m_vecRequests[1];
    EXPECT_EQ(request.m_pRequester, static_cast<IRenderRequester*>(&m_List));
    // The job id holds a tag in its top 8 bits and the node id in the lower 24: node 5 gives
    // 0xBB000005.
    EXPECT_EQ(request.m_nJobId >> 24, 0xBBu);
    EXPECT_EQ(request.m_nJobId & 0xFFFFFF, 5u);
    EXPECT_EQ(request.m_eType, JT_LIST_PREVIEW);
    EXPECT_EQ(request.m_nWidth, 19u);
    EXPECT_EQ(request.m_nHeight, 19u);
    EXPECT_EQ(request.m_pNode, m_vecLights[1].get());
    EXPECT_TRUE(request.m_strColourSpace.empty() && request.m_strView.empty() &&
                request.m_strDisplay.empty());
    EXPECT_FLOAT_EQ(request.m_fExposure, 0.25f);
    EXPECT_EQ(request.m_vecMask, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(request.m_eChannel, eCH_PremultipliedRGBA);
    EXPECT_TRUE(request.m_bDisplayImage);

    // The answer for node 5 goes to row 5 only, copied row by row.
    CSyncRenderManager::Answer(request);
    const QImage thumb = row5->GetThumbnail().toImage();
    ASSERT_EQ(thumb.size(), QSize(19, 19));
    // Corners and an off-centre point reveal swapped axes or a wrong row length. The mask drops
    // alpha, so only the colour is compared.
    for (QPoint p : {QPoint(0, 0), QPoint(18, 0), QPoint(3, 7), QPoint(18, 18)})
        EXPECT_EQ(thumb.pixel(p) & 0xFFFFFF,
                  CSyncRenderManager::PictureColour(request.m_nJobId, p.x(), p.y()) & 0xFFFFFFu);
    EXPECT_EQ(row3->GetThumbnail().toImage().pixel(3, 7) & 0xFFFFFF, 0u);

    // RefreshThumbnail asks again for a row's node and for nothing else.
    m_Manager.m_vecRequests.clear();
    m_List.RefreshThumbnail(m_vecLights[0].get());
    // Node 8 has no row here, so neither this call nor the null one adds a request.
    m_List.RefreshThumbnail(m_vecLights[2].get());
    m_List.RefreshThumbnail(nullptr);
    ASSERT_EQ(m_Manager.m_vecRequests.size(), 1u);
    EXPECT_EQ(m_Manager.m_vecRequests[0].m_nJobId, 0xBB000003u);
}

TEST_F(LightNodeListBoxFixture, LateThumbnailsOfRemovedNodesAndOtherResultsAreDropped)
{
    AddRow(m_vecLights[0].get());
    CLightNodeListItem* row5 = AddRow(m_vecLights[1].get());
    // A copy, so that the request can still be answered after its row and node are gone.
    const CSyncRenderManager::CRequest late = m_Manager.m_vecRequests[0];
    // Node 3 goes, its row with it, and the node is freed before its thumbnail arrives.
    m_List.RemoveItemViaItemData(m_vecLights[0].get());
    m_vecLights[0].reset();
    // The result carries id 3, which no longer matches a row; the row of node 5 must stay black.
    CSyncRenderManager::Answer(late);
    EXPECT_EQ(row5->GetThumbnail().toImage().pixel(3, 7) & 0xFFFFFF, 0u);

    // A result under another tag, one without pixels, a failed and a skipped job change nothing.
    CSyncRenderManager::CRequest other = m_Manager.m_vecRequests[1];
    // Only the tag differs; the lower bits still say 5, so the tag alone has to keep the picture
    // out.
    other.m_nJobId = 0xEE000005u;
    CSyncRenderManager::Answer(other);
    CSyncRenderManager::Answer(m_Manager.m_vecRequests[1], false);
    CRenderJob job(m_List, nullptr);
    // The job carries the id of the existing row, so an unchanged thumbnail can't be put down to
    // an id that matches nothing.
    job.m_nDuplicateKind = 0xBB000005u;
    m_List.RenderFailed(&job);
    m_List.RenderSkipped(&job);
    m_List.RenderComplete(nullptr);
    EXPECT_EQ(row5->GetThumbnail().toImage().pixel(3, 7) & 0xFFFFFF, 0u);
}

TEST_F(LightNodeListBoxFixture, AnIdBeyond24BitsKeepsTheTagOfTheJobId)
{
    // The id becomes 0x07000005. Combined unmasked with the tag by OR it would give 0xBF000005,
    // and the answer would no longer be recognised; cut to 24 bits it gives 0xBB000005.
    m_vecLights[1]->m_nNodeId = 5u + (7u << 24);
    CLightNodeListItem* row = AddRow(m_vecLights[1].get());
    ASSERT_EQ(m_Manager.m_vecRequests.size(), 1u);
    EXPECT_EQ(m_Manager.m_vecRequests[0].m_nJobId, 0xBB000005u);
    CSyncRenderManager::Answer(m_Manager.m_vecRequests[0]);
    // The picture still lands, so the lookup has to cut the node's id to 24 bits as well.
    EXPECT_NE(row->GetThumbnail().toImage().pixel(3, 7) & 0xFFFFFF, 0u);
}

TEST_F(LightNodeListBoxFixture, ClicksRaiseTheRowMessageThenTheTickBoxMessage)
{
    AddRow(m_vecLights[0].get());
    // The signal is overloaded, so the version with two ints is picked by name; its first argument
    // is the message.
    QSignalSpy spy(&m_List, QOverload<int, int>::of(&CDynamicListBox::itemListBoxEventRaised));
    // The top row: the list takes (x - 1, (y - 3) mod 25); the on/off box is x 5..18, y 5..19.
    Click(7, 9);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[0][0].toInt(), 4096);
    EXPECT_EQ(spy[1][0].toInt(), 4099);
    spy.clear();
    Click(27, 9);
    Click(47, 9);
    Click(67, 9);
    Click(150, 9);
    std::vector<int> messages;
    for (const QList<QVariant>& args : spy)
        messages.push_back(args[0].toInt());
    // Every click raises 4096 first. The three on tick boxes add their own message, while the one
    // at x 150 hits the name area and adds none: four clicks, seven messages.
    EXPECT_EQ(messages, (std::vector<int>{4096, 4098, 4096, 4100, 4096, 4101, 4096}));

    spy.clear();
    Send(QEvent::MouseButtonDblClick, QPoint(7, 9), Qt::LeftButton);
    std::vector<int> doubleClicks;
    for (const QList<QVariant>& args : spy)
        doubleClicks.push_back(args[0].toInt());
    // Only 4097 is counted, so the list may raise other messages for the same event.
    EXPECT_EQ(std::count(doubleClicks.begin(), doubleClicks.end(), 4097), 0);
    spy.clear();
    Send(QEvent::MouseButtonDblClick, QPoint(150, 9), Qt::LeftButton);
    doubleClicks.clear();
    for (const QList<QVariant>& args : spy)
        doubleClicks.push_back(args[0].toInt());
    EXPECT_EQ(std::count(doubleClicks.begin(), doubleClicks.end(), 4097), 1);
}

TEST_F(LightNodeListBoxFixture, TooltipsAppearOverTheTickBoxesOnly)
{
    AddRow(m_vecLights[0].get());
    m_List.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_List));
    m_vecLights[0]->m_bLocked = false;
    QHelpEvent onLock(QEvent::ToolTip, QPoint(70, 10), m_List.mapToGlobal(QPoint(70, 10)));
    EXPECT_TRUE(QApplication::sendEvent(&m_List, &onLock));
    QHelpEvent onName(QEvent::ToolTip, QPoint(160, 10), m_List.mapToGlobal(QPoint(160, 10)));
    QApplication::sendEvent(&m_List, &onName);
    // The list refuses a tooltip by ignoring the event, so the flag is checked and not the return
    // value of sendEvent.
    EXPECT_FALSE(onName.isAccepted());
}

TEST_F(LightNodeListBoxFixture, DraggingARowAsksTheHandlerToMoveItOnePlacePerRow)
{
    for (auto& light : m_vecLights)
        AddRow(light.get());
    // Rows from the top: 8, 5, 3. Drag the top row's name area below the bottom row's middle.
    m_Manager.ClearLog();
    // With rows 25 high starting at y 3, the points lie in rows 0, 1 and 2, since (70 - 3) / 25 is
    // 2. Two rows crossed make two calls, and the argument 1 means downwards.
    Drag({QPoint(150, 10), QPoint(150, 30), QPoint(150, 70)});
    EXPECT_EQ(m_Manager.Count("MoveCurrentlySelectedItem(1)"), 2);
    EXPECT_EQ(m_Manager.Count("MoveCurrentlySelectedItem(0)"), 0);

    // A drag that starts on a tick box moves nothing.
    m_Manager.ClearLog();
    Drag({QPoint(7, 9), QPoint(7, 40), QPoint(7, 70)});
    EXPECT_EQ(m_Manager.Count("MoveCurrentlySelectedItem"), 0);
}

TEST_F(LightNodeListBoxFixture, APresetDropCreatesALightAndOtherDropsDoNothing)
{
    struct CCase
    {
        const char* m_szData;
        bool m_bAccepted;
        // Null for refused data; it is read only when the drop is accepted, because a std::string
        // can't be built from null.
        const char* m_szKey;
    };
    // Accepted text is "lightnode", one exclamation mark and the key. Another type, a missing key
    // or a second mark is refused. The accented key is UTF-8 and has to reach the controller byte
    // for byte.
    const CCase cases[] = {
        {"lightnode!Softbox Large", true, "Softbox Large"},
        {"lightnode!\xc3\xa9t\xc3\xa9", true, "\xc3\xa9t\xc3\xa9"},
        {"environment!Sky", false, nullptr},
        {"lightnode", false, nullptr},
        {"lightnode!a!b", false, nullptr},
    };
    for (const CCase& c : cases) {
        m_Manager.ClearLog();
        const auto data = PresetData(c.m_szData);
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction | Qt::MoveAction, data.get(),
                              Qt::LeftButton, Qt::NoModifier);
        // Cleared first so that a true flag can only come from the list's own handler.
        enter.setAccepted(false);
        QApplication::sendEvent(&m_List, &enter);
        EXPECT_EQ(enter.isAccepted(), c.m_bAccepted) << c.m_szData;
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction | Qt::MoveAction, data.get(),
                        Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QApplication::sendEvent(&m_List, &drop);
        EXPECT_EQ(drop.isAccepted(), c.m_bAccepted) << c.m_szData;
        if (c.m_bAccepted) {
            // Move is offered too, but the list has to settle on copy.
            EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
            // Compares the whole log, so creating the light must be the only call.
            EXPECT_EQ(m_Manager.m_vecCalls,
                      std::vector<std::string>{std::string("CreateNodeFromPreset(") + c.m_szKey +
                                               ")"});
        } else {
            EXPECT_EQ(m_Manager.Count("CreateNodeFromPreset"), 0) << c.m_szData;
        }
    }
}

TEST_F(LightNodeListBoxFixture, FindItemsMatchesNamesInAnyCase)
{
    // Node 8 now shares its name with node 3 except for case, so one search has to find both.
    m_vecLights[2]->UpdateName(L"LIGHT 3");
    m_vecLights[1]->UpdateName(L"\u00c9t\u00e9");
    for (auto& light : m_vecLights)
        AddRow(light.get());
    std::vector<CLightNodeListItem*> found;
    // Matches are appended to the vector and the return value counts only the new ones: 2, 1, 0
    // and 0 add up to the final size of 3. A caller that reuses the vector has to clear it.
    EXPECT_EQ(m_List.FindItems("light 3", found), 2);
    ASSERT_EQ(found.size(), 2u);
    // List order: the top row (node 8) first.
    EXPECT_EQ(found[0]->GetNode(), m_vecLights[2].get());
    EXPECT_EQ(found[1]->GetNode(), m_vecLights[0].get());
    // Searches for the name in capitals, so case folding has to work beyond ASCII.
    EXPECT_EQ(m_List.FindItems("\xc3\x89T\xc3\x89", found), 1);
    EXPECT_EQ(found.back()->GetNode(), m_vecLights[1].get());
    EXPECT_EQ(m_List.FindItems(nullptr, found), 0);
    EXPECT_EQ(m_List.FindItems("Light 4", found), 0);
    EXPECT_EQ(found.size(), 3u);
}

TEST_F(LightNodeListBoxFixture, AllRowsAndTheirNodesTakeACheckState)
{
    std::vector<CLightNodeListItem*> rows;
    for (auto& light : m_vecLights) {
        // Solo is switched on first so that the false values below prove a change.
        light->SetToSolo(true);
        rows.push_back(AddRow(light.get()));
    }
    m_List.SetAllItemsToCheckState(CLightNodeListItem::eTIT_Solo, false);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_FALSE(rows[i]->GetCheckedState(CLightNodeListItem::eTIT_Solo));
        // The state has to reach the node as well as its row.
        EXPECT_FALSE(m_vecLights[i]->IsSolo());
    }
    m_List.SetItemCheckState(rows[1], CLightNodeListItem::eTIT_Locked, true);
    // A null row is ignored.
    m_List.SetItemCheckState(nullptr, CLightNodeListItem::eTIT_Locked, true);
    EXPECT_TRUE(m_vecLights[1]->m_bLocked);
    EXPECT_FALSE(m_vecLights[0]->m_bLocked);
}
