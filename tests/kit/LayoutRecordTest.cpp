/*
 * Checks the validator for saved dock and toolbar layouts with three kinds of input: records that
 * Qt or the application provides, copies of the default record damaged in one place, and a
 * hand-written record nested far too deep. The default state is decoded once per test and serves
 * both as a good example and as the base for the damage.
 */
#include "core/Base64.h"
#include "kit/CZarimLayoutRecord.h"
#include "kit/CZarimMainWindow.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>

#include <memory>

namespace {

QByteArray DefaultState()
{
    unsigned int length = 0;
    std::unique_ptr<unsigned char[]> bytes(
        base64_decode(CZarimMainWindow::sm_szDefaultState, length));
    // The QByteArray copies the bytes, so the decoded buffer may be freed on return.
    return QByteArray(reinterpret_cast<const char*>(bytes.get()), static_cast<int>(length));
}

QDockWidget* AddDock(QMainWindow& window, const char* name, Qt::DockWidgetArea area)
{
    auto* dock = new QDockWidget(name, &window);
    // saveState() identifies docks and toolbars by object name, so each needs one.
    dock->setObjectName(name);
    dock->setWidget(new QLabel(name));
    window.addDockWidget(area, dock);
    return dock;
}

TEST(LayoutRecordTest, AcceptsWhatQtWrites)
{
    EXPECT_TRUE(CZarimLayoutRecord::IsWellFormed(DefaultState(), 0));

    QMainWindow window;
    window.setDockOptions(QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);
    QDockWidget* a = AddDock(window, "A", Qt::LeftDockWidgetArea);
    QDockWidget* b = AddDock(window, "B", Qt::LeftDockWidgetArea);
    QDockWidget* c = AddDock(window, "C", Qt::RightDockWidgetArea);
    QDockWidget* d = AddDock(window, "D", Qt::TopDockWidgetArea);
    QDockWidget* e = AddDock(window, "E", Qt::BottomDockWidgetArea);
    // Together these steps put nested, tabbed, floating and hidden docks into a single record.
    window.splitDockWidget(a, b, Qt::Horizontal);
    window.tabifyDockWidget(c, d);
    e->setFloating(true);
    auto* toolbar = new QToolBar("T");
    toolbar->setObjectName("T");
    window.addToolBar(Qt::RightToolBarArea, toolbar);
    auto* second = new QToolBar("U");
    second->setObjectName("U");
    window.addToolBar(Qt::TopToolBarArea, second);
    window.show();
    b->hide();

    for (int version : {0, 3}) {
        SCOPED_TRACE(version);
        const QByteArray record = window.saveState(version);
        EXPECT_TRUE(CZarimLayoutRecord::IsWellFormed(record, version));
        // The version is part of the check: a record saved as 3 is refused when 4 is expected.
        EXPECT_FALSE(CZarimLayoutRecord::IsWellFormed(record, version + 1));
    }
}

TEST(LayoutRecordTest, RefusesDamagedRecords)
{
    const QByteArray good = DefaultState();
    // Offsets into the default record: the first dock area's index and its orientation.
    const int firstAreaIndex = 4 + 4 + 1 + 4;
    // The area index sits at 13, and the orientation at 13 + 4 + 8 + 1 = 26. Integers are stored
    // high byte first, so index + 3 is the lowest byte and a 0x80 at the index itself makes it
    // negative.
    const int firstOrientation = firstAreaIndex + 4 + 8 + 1;
    // Stops the test if the default record changes shape, as the damage below would then hit other
    // bytes.
    ASSERT_EQ(good[firstAreaIndex + 3], char(0));
    ASSERT_EQ(good[firstOrientation], char(Qt::Horizontal));

    auto with = [&](int offset, char value) {
        QByteArray record = good;
        record[offset] = value;
        return record;
    };
    const QByteArray cases[] = {
        QByteArray(),
        good.left(7),
        good.left(good.size() - 1),
        good + QByteArray(1, char(0xfd)),
        with(3, char(0xfe)),                 // version marker
        with(firstAreaIndex + 3, char(9)),   // dock area out of range
        with(firstAreaIndex, char(0x80)),    // negative dock area
        with(firstOrientation, char(3)),     // orientation
        with(8, char(0x42)),                 // unknown section
    };
    for (const QByteArray& record : cases) {
        SCOPED_TRACE(record.size());
        EXPECT_FALSE(CZarimLayoutRecord::IsWellFormed(record, 0));
    }
}

TEST(LayoutRecordTest, RefusesDeepNesting)
{
    QByteArray record;
    QDataStream stream(&record, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_0);
    stream << qint32(0xff) << qint32(0) << quint8(0xfd) << qint32(1) << qint32(0) << qint32(10)
           << qint32(10);
    // Each level holds one item, which is itself another level. A check that recursed without a
    // limit could exhaust the stack here.
    const int depth = 10000;
    for (int i = 0; i < depth; ++i)
        stream << quint8(0xfc) << quint8(1) << qint32(1) << quint8(0xfc) << qint32(0) << qint32(0)
               << qint32(0) << qint32(0);
    // The innermost level is empty and ends the chain.
    stream << quint8(0xfc) << quint8(1) << qint32(0);
    for (int i = 0; i < 6; ++i)
        stream << qint32(0);
    EXPECT_FALSE(CZarimLayoutRecord::IsWellFormed(record, 0));
}

} // namespace
