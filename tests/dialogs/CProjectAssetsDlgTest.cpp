// The project assets dialog through its list: the rows in order, the crosses, double clicks
// answered in the file dialog, and relinking missing images from the presets folder.
#include "FakeController.h"
#include "dialogs/CProjectAssetListBox.h"
#include "dialogs/CProjectAssetListBoxItem.h"
#include "dialogs/CProjectAssetsDlg.h"
#include "kit/CButtonsClose.h"
#include "kit/CZarimPushButton.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/lightnode/CProjectAsset.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace
{
using Item = CProjectAssetListBoxItem;

// The fake answers the images set in the test.
class CAssetsController : public CFakeController
{
public:
    // Adds the test's images behind whatever the base fake has put in the vector, so nothing the
    // base supplies is lost.
    void GetReferencedImages(std::vector<CProjectAsset>& assets) override
    {
        CFakeController::GetReferencedImages(assets);
        assets.insert(assets.end(), m_vecImages.begin(), m_vecImages.end());
    }
    // Tests fill this before they open the dialog. The entries are built with pointers to lights
    // the fixture owns, so the lights have to outlive them.
    std::vector<CProjectAsset> m_vecImages;
};

// One fake controller serves every interface the dialog asks for, and the tests judge the dialog
// by two things: the calls that fake has noted and the fields of the list's rows. Every path that
// has to exist lies in a temporary folder.
class ProjectAssetsDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // without its folder.
        ASSERT_TRUE(m_dir.isValid());
        m_controller.m_str3DModel = "/models/room.obj";
        // With an empty backplate the row is still expected in the list, with an empty path. Tests
        // that need one set it before Open().
        m_controller.m_strBackplate = "";
        m_controller.m_strPresetsDirectory = Path("presets");
        QDir(m_dir.path()).mkpath("presets");
        QDir(m_dir.path()).mkpath("images");
    }
    // The lights are held by pointer, so the returned reference stays valid when the vector grows.
    // An image list can therefore take &Light(3) and then &Light(5) in the same initializer.
    CLNSuperLight& Light(unsigned id)
    {
        m_vecLights.push_back(
            std::make_unique<CLNSuperLight>(eLNT_SuperLight, m_controller, m_controller));
        // This id is what the tests later find as the first argument of UpdateReferencedImages,
        // for example 3 in "(3,0,null)".
        m_vecLights.back()->m_nNodeId = id;
        return *m_vecLights.back();
    }
    // Gives the path in the bytes of the local file name encoding, so it compares directly with
    // the std::string paths in rows and calls.
    std::string Path(const char* relative) const
    {
        return QFile::encodeName(QDir(m_dir.path()).filePath(relative)).toStdString();
    }
    // A failed open ends only this helper, not the calling test, though the test is still marked
    // as failed.
    void Touch(const char* relative) const
    {
        QFile file(QDir(m_dir.path()).filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // Images, backplate and model have to be set before this call. The width of 600 leaves room
    // for the clicks 200 pixels from a row's right end.
    CProjectAssetsDlg& Open()
    {
        m_pDialog = std::make_unique<CProjectAssetsDlg>("MW", nullptr, m_controller, m_controller,
                                                        m_controller);
        EXPECT_TRUE(m_pDialog->Startup());
        m_pDialog->resize(600, 300);
        m_pDialog->show();
        // Clicks and grabs use the rows' positions, so the window has to be on screen before any
        // test reads them.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_pDialog.get()));
        return *m_pDialog;
    }
    // Walks from the top item down the m_pBelow links to the null after the last, so index 0 is
    // the top row. Call it only after the dialog exists.
    std::vector<Item*> Rows() const
    {
        std::vector<Item*> rows;
        // The cast below is unchecked and relies on this list holding nothing but asset items.
        for (CDynamicListBoxItem* row = m_pDialog->m_pList->TopItem(); row; row = row->m_pBelow)
            rows.push_back(static_cast<Item*>(row));
        return rows;
    }
    // A point inside the row at the given x offset from the row's right end.
    QPoint At(const Item* row, int fromRight) const
    {
        // Offsets count from the right because the cross box sits there and is taken to be as wide
        // as the row is high. With a row 20 high and 580 wide, 10 gives x 570 in the middle of the
        // box, and 30 gives x 550, just left of it.
        return QPoint(row->m_nWidth - fromRight, row->m_nY + row->m_nHeight / 2);
    }
    // Answers the next file dialog with the file (or cancels with an empty name), and notes
    // its caption and folder.
    void AnswerFileDialog(const QString& file)
    {
        // Cleared so that a caption left by an earlier answer cannot satisfy the next check.
        m_strCaption.clear();
        // Has to be armed before the double click, because the file dialog is answered while the
        // click is still being handled. The dialog as parent removes the timer if it never fires
        // usefully.
        auto* timer = new QTimer(m_pDialog.get());
        QObject::connect(timer, &QTimer::timeout, [this, timer, file] {
            QPointer<QFileDialog> files =
                qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // The file dialog is not up yet, or another modal widget is active: try again at the
            // next tick.
            if (!files)
                return;
            // Stopped before the dialog is answered, so that one call of this helper answers one
            // file dialog only.
            timer->stop();
            m_strCaption = files->windowTitle();
            m_strFolder = files->directory().absolutePath();
            if (file.isEmpty()) {
                files->reject();
                return;
            }
            files->selectFile(file);
            // QFileDialog keeps accept() protected while QDialog has it public. The call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(files.data())->accept();
        });
        timer->start(5);
    }

    // Members are destroyed from the last to the first: the dialog goes before the lights, the
    // folder and the controller it was opened with.
    CAssetsController m_controller;
    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<CLNSuperLight>> m_vecLights;
    std::unique_ptr<CProjectAssetsDlg> m_pDialog;
    QString m_strCaption;
    QString m_strFolder;
};
} // namespace

TEST_F(ProjectAssetsDlgTest, RowsReadImagesLastFirstThenBackplateThenModel)
{
    // The controller lists Key before Fill, and the rows are expected the other way round: Fill,
    // Key, then the two fixed rows.
    m_controller.m_vecImages = {
        CProjectAsset("Key [Master]", "/img/key.exr", &Light(3), 0),
        CProjectAsset("Fill [Hue]", "/img/fill.tx", &Light(5), 1),
    };
    CProjectAssetsDlg& dialog = Open();
    EXPECT_EQ(dialog.windowTitle(), "Project Assets");
    const std::vector<Item*> rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]->m_strName, "Fill [Hue]");
    // The slot is the last constructor argument of the asset, 1 for Fill, and has to stay with its
    // row although the order is reversed.
    EXPECT_EQ(rows[0]->m_nSlot, 1u);
    EXPECT_EQ(rows[1]->m_strName, "Key [Master]");
    EXPECT_EQ(rows[2]->m_strName, "Render View Backplate");
    EXPECT_EQ(rows[2]->m_strPath, "");
    EXPECT_EQ(rows[3]->m_strName, "3D Model");
    EXPECT_EQ(rows[3]->m_strPath, "/models/room.obj");
    // The message numbers are pinned as plain values, so a renumbering shows up here. The model
    // row and an image row send different ones, 4352 and 4354.
    EXPECT_EQ(rows[3]->m_nClickMsg, 4352u);
    EXPECT_EQ(rows[2]->m_nDblClickMsg, 257u);
    EXPECT_EQ(rows[0]->m_nClickMsg, 4354u);

    // Each row: the grey name column on the left and a red cross in the box at its right end.
    const QImage grab = dialog.m_pList->grab().toImage();
    for (const Item* row : rows) {
        EXPECT_EQ(grab.pixelColor(2, row->m_nY + row->m_nHeight / 2), QColor(102, 102, 102));
        // CrossBox answers in coordinates of the row, so the row's own y is added before the pixel
        // is read from the grab of the whole list.
        const QPoint centre = Item::CrossBox(row->m_nWidth, row->m_nHeight).center();
        const QColor cross = grab.pixelColor(centre.x(), row->m_nY + centre.y());
        // Bounds instead of an exact colour accept a pixel that is blended where the strokes of
        // the cross meet.
        EXPECT_GT(cross.red(), 150);
        EXPECT_LT(cross.green(), 100);
    }
}

TEST_F(ProjectAssetsDlgTest, CrossesClearTheirAssetAndTheModelFallsBackToTheDefault)
{
    // One image gives three rows: the image at 0, the backplate at 1 and the model at 2.
    m_controller.m_vecImages = {CProjectAsset("Key [Master]", "/img/key.exr", &Light(3), 0)};
    m_controller.m_strBackplate = "/img/plate.exr";
    CProjectAssetsDlg& dialog = Open();
    std::vector<Item*> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    // The row height serves as the cross box's width: h / 2 from the right end hits the cross and
    // h + 10 misses it by ten pixels.
    const int h = rows[2]->m_nHeight;

    // A click beside the cross only selects.
    QTest::mouseClick(dialog.m_pList, Qt::LeftButton, Qt::NoModifier, At(rows[2], h + 10));
    EXPECT_EQ(dialog.m_pList->m_pCurrentItem, rows[2]);
    EXPECT_EQ(m_controller.Count("Update3DModel"), 0);
    // A right click does nothing.
    QTest::mouseClick(dialog.m_pList, Qt::RightButton, Qt::NoModifier, At(rows[0], h / 2));
    EXPECT_EQ(m_controller.Count("UpdateReferencedImages"), 0);

    QTest::mouseClick(dialog.m_pList, Qt::LeftButton, Qt::NoModifier, At(rows[2], h / 2));
    EXPECT_EQ(m_controller.CallsOf({"Update3DModel"}),
              (std::vector<std::string>{"Update3DModel(/opt/lumerin/default.mi)"}));
    EXPECT_EQ(rows[2]->m_strPath, "/opt/lumerin/default.mi");

    QTest::mouseClick(dialog.m_pList, Qt::LeftButton, Qt::NoModifier, At(rows[1], h / 2));
    EXPECT_EQ(m_controller.CallsOf({"UpdateGlowvexBackplate"}),
              (std::vector<std::string>{"UpdateGlowvexBackplate()"}));
    EXPECT_EQ(rows[1]->m_strPath, "");

    QTest::mouseClick(dialog.m_pList, Qt::LeftButton, Qt::NoModifier, At(rows[0], h / 2));
    // The call names the node id, the slot and the path. A cleared image is passed as null, while
    // the cleared backplate above is passed as an empty string.
    EXPECT_EQ(m_controller.CallsOf({"UpdateReferencedImages"}),
              (std::vector<std::string>{"UpdateReferencedImages(3,0,null)"}));
    EXPECT_EQ(rows[0]->m_strPath, "");
}

TEST_F(ProjectAssetsDlgTest, DoubleClickPicksANewFileAndCancelChangesNothing)
{
    m_controller.m_vecImages = {CProjectAsset("Key [Hue]", "/img/key.exr", &Light(7), 1)};
    Touch("images/plate.hdr");
    Touch("images/new.exr");
    // This file is never created. Only its folder matters, as the place where the file dialog is
    // expected to start.
    m_controller.m_strBackplate = Path("images/old.hdr");
    CProjectAssetsDlg& dialog = Open();
    std::vector<Item*> rows = Rows();

    // An empty name cancels. Each double click below needs an answer of its own, armed just before
    // it.
    AnswerFileDialog(QString());
    QTest::mouseDClick(dialog.m_pList, Qt::LeftButton, Qt::NoModifier, At(rows[1], 200));
    EXPECT_EQ(m_strCaption, "Select Image");
    EXPECT_EQ(m_strFolder, QDir(m_dir.path()).filePath("images"));
    EXPECT_EQ(m_controller.Count("UpdateGlowvexBackplate"), 0);

    AnswerFileDialog(QDir(m_dir.path()).filePath("images/plate.hdr"));
    QTest::mouseDClick(dialog.m_pList, Qt::LeftButton, Qt::NoModifier, At(rows[1], 200));
    EXPECT_EQ(rows[1]->m_strPath, Path("images/plate.hdr"));
    // The fake now holds the new backplate, and its folder is the one the image row is expected to
    // start in next.
    EXPECT_EQ(m_controller.m_strBackplate, Path("images/plate.hdr"));

    // An image row starts where the backplate is and changes only its node's slot.
    AnswerFileDialog(QDir(m_dir.path()).filePath("images/new.exr"));
    QTest::mouseDClick(dialog.m_pList, Qt::LeftButton, Qt::NoModifier, At(rows[0], 200));
    // The image's own path is in /img, so this folder can only have come from the backplate.
    EXPECT_EQ(m_strFolder, QDir(m_dir.path()).filePath("images"));
    EXPECT_EQ(m_controller.CallsOf({"UpdateReferencedImages"}),
              (std::vector<std::string>{"UpdateReferencedImages(7,1," + Path("images/new.exr") +
                                        ")"}));
    EXPECT_EQ(rows[0]->m_strPath, Path("images/new.exr"));

    Touch("images/set.obj");
    AnswerFileDialog(QDir(m_dir.path()).filePath("images/set.obj"));
    QTest::mouseDClick(dialog.m_pList, Qt::LeftButton, Qt::NoModifier, At(rows[2], 200));
    EXPECT_EQ(m_strCaption, "Select 3D Model");
    EXPECT_EQ(m_controller.m_str3DModel, Path("images/set.obj"));
}

TEST_F(ProjectAssetsDlgTest, RelinkFindsMissingImagesInThePresetsFolderByExactName)
{
    Touch("presets/soft.exr");
    Touch("presets/Hard.exr");
    Touch("images/kept.exr");
    Touch("presets/kept.exr");
    // Four cases: A is missing and has a namesake in presets, B differs there in the case of its
    // first letter, C still exists and also has a namesake, and D is found nowhere. Only A may
    // change.
    m_controller.m_vecImages = {
        CProjectAsset("A [Master]", Path("gone/soft.exr").c_str(), &Light(1), 0),
        CProjectAsset("B [Alpha]", Path("gone/hard.exr").c_str(), &Light(2), 4),
        CProjectAsset("C [Master]", Path("images/kept.exr").c_str(), &Light(3), 0),
        CProjectAsset("D [Value]", Path("gone/none.exr").c_str(), &Light(4), 3),
    };
    CProjectAssetsDlg& dialog = Open();
    QTest::mouseClick(dialog.m_pRelinkButton, Qt::LeftButton);
    // Exactly one call is expected, so neither the existing image C nor the near match B is sent
    // to the controller.
    EXPECT_EQ(m_controller.CallsOf({"UpdateReferencedImages"}),
              (std::vector<std::string>{"UpdateReferencedImages(1,0," + Path("presets/soft.exr") +
                                        ")"}));
    const std::vector<Item*> rows = Rows();
    // Rows run against the order of the assets, so A is rows[3] and D is rows[0].
    EXPECT_EQ(rows[3]->m_strPath, Path("presets/soft.exr"));
    EXPECT_EQ(rows[2]->m_strPath, Path("gone/hard.exr"));
    EXPECT_EQ(rows[1]->m_strPath, Path("images/kept.exr"));
    EXPECT_EQ(rows[0]->m_strPath, Path("gone/none.exr"));
}

TEST_F(ProjectAssetsDlgTest, CloseEndsTheDialogWithOne)
{
    CProjectAssetsDlg& dialog = Open();
    QTest::mouseClick(dialog.m_pCloseButton, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // The value 1 is also QDialog::Accepted, so closing counts as accepting and not as rejecting.
    EXPECT_EQ(dialog.result(), 1);
}

// Opened at its own size, the dialog shows every row whole; with more rows than the screen
// holds it stays within the screen and its view starts at the top row, the current one.
TEST_F(ProjectAssetsDlgTest, OpensShowingItsRowsFromTheTopWithinTheScreen)
{
    // Four images make six rows, which have to be visible whole. Sixty make 62, more than the
    // screen is expected to hold.
    for (const unsigned images : {4u, 60u}) {
        SCOPED_TRACE(images);
        // The lights of the first pass are kept, because the first dialog lives on until the next
        // one has been built and takes its place.
        m_controller.m_vecImages.clear();
        for (unsigned i = 0; i < images; ++i)
            m_controller.m_vecImages.emplace_back(
                ("Light " + std::to_string(i) + " [Master]").c_str(),
                ("/img/" + std::to_string(i) + ".exr").c_str(), &Light(i), 0);
        // Open() is not used here, since it would resize the dialog and hide the size it chooses
        // for itself.
        m_pDialog = std::make_unique<CProjectAssetsDlg>("MW", nullptr, m_controller,
                                                        m_controller, m_controller);
        ASSERT_TRUE(m_pDialog->Startup());
        m_pDialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pDialog.get()));
        // The frame geometry includes the title bar and borders, so the decorations have to fit on
        // the screen too.
        EXPECT_TRUE(m_pDialog->screen()->availableGeometry().contains(
            m_pDialog->frameGeometry()));

        const std::vector<Item*> rows = Rows();
        ASSERT_EQ(rows.size(), images + 2);
        const QImage grab = m_pDialog->m_pList->grab().toImage();
        const int h = rows[0]->m_nHeight;
        // The top row, selected, is painted at the top: blue left of its cross box.
        EXPECT_EQ(grab.pixelColor(rows[0]->m_nWidth - h - 3, h / 2), QColor(119, 171, 255));
        // Only the short list can be checked row by row, because the long one runs past the
        // visible part of the list.
        if (images == 4u) {
            for (const Item* row : rows)
                EXPECT_LE(row->m_nY + row->m_nHeight, grab.height()) << row->m_strName;
            // The grey name column in the middle of the last row shows that the row is really
            // painted, not just placed inside the view.
            EXPECT_EQ(grab.pixelColor(2, rows.back()->m_nY + h / 2), QColor(102, 102, 102));
        }
    }
}
