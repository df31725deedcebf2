#include "NodeGuiHandlerFixture.h"

#include "kit/CZarimPushButton.h"
#include "kit/CZarimTexturePath.h"
#include "panels/CSLImageProps.h"
#include "scene/shading/CSharedTextureSystem.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

class LightPropertiesImageTest : public NodeGuiHandlerFixture
{
protected:
    void SetUp() override
    {
        NodeGuiHandlerFixture::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        CSharedTextureSystem::InitialiseTextureSystem();
        m_path = m_folder.path() + QString::fromUtf8("/bild-\xc3\xa4\xce\xbb.png");
        ASSERT_TRUE(QImage(4, 2, QImage::Format_RGB32).save(m_path));
    }

    QTemporaryDir m_folder;
    QString m_path;
};

// A dropped file goes through the conversion helper (too small to convert) and is kept as its
// 8-bit file name, in one undo step.
TEST_F(LightPropertiesImageTest, ADroppedImageIsStoredAsItsLocalFileName)
{
    CSLImageProps& panel = *Panel().GetImagePanel(2);
    QSignalSpy spy(&Panel(), &CSuperLightProperties::itemSuperLightPropertyChanged);
    Reset();
    emit panel.GetPathField()->itemTexturePathChanged(m_path);
    EXPECT_EQ(m_pNode->m_aImageData[1].m_TextureName.string(),
              QFile::encodeName(m_path).toStdString());
    EXPECT_TRUE(m_pNode->m_MasterImageData.m_TextureName.empty());
    EXPECT_EQ(m_Fake.m_nUndoStepsClosed, 1);
    EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
    EXPECT_EQ(spy.count(), 1);

    // A file that is not there changes nothing and leaves no step open.
    Reset();
    emit panel.GetPathField()->itemTexturePathChanged(m_folder.path() + "/missing.exr");
    EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
}

// Fit aspect: height = width x image height / width, doubled for planar; spherical unchanged.
TEST_F(LightPropertiesImageTest, FitAspectFollowsTheImageAndTheMapping)
{
    CImageLightData& record = m_pNode->m_MasterImageData;
    std::string error;
    ASSERT_TRUE(record.SetTextureFilename(QFile::encodeName(m_path).toStdString(), error));
    CZarimPushButton* restore = Panel().GetImagePanel(0)->GetRestoreButton();
    struct SCase
    {
        eProjectionTypes projection;
        float width, expected;
    };
    for (const SCase& c : {SCase{ePT_3D, 0.2f, 0.1f}, SCase{ePT_Planar, 1.5f, 1.5f},
                           SCase{ePT_Spherical, 1.0f, 1.0f}}) {
        m_pNode->SetMasterProjection(c.projection);
        m_pNode->UpdateDimensions(c.width, 0.7f);
        Reset();
        restore->click();
        EXPECT_FLOAT_EQ(m_pNode->GetScaleX(), c.width);
        EXPECT_FLOAT_EQ(m_pNode->GetScaleY(), c.projection == ePT_Spherical ? 0.7f : c.expected);
        EXPECT_EQ(m_Fake.m_nUndoStepsClosed, c.projection == ePT_Spherical ? 0 : 1);
    }
}
