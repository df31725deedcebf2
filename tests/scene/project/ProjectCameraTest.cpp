// The project's camera in the file's units against the renderer's millimetres.
#include "scene/project/CProjectCamera.h"

#include <gtest/gtest.h>

namespace
{
CProjectCamera Camera(float aperture, float filmBackX, float filmBackY, float focal, float aspect)
{
    CProjectCamera camera;
    camera.m_mMatrix.setTranslation(Imath::V3f(1.0f, -45.0f, 10.0f));
    camera.m_fAperture = aperture;
    camera.m_fFilmBackX = filmBackX;
    camera.m_fFilmBackY = filmBackY;
    camera.m_fFocalLength = focal;
    camera.m_fAspect = aspect;
    return camera;
}

struct UnitsCase
{
    const char* name;
    CProjectCamera file;
    float millimetres[5]; // aperture, film back x and y, focal length, aspect
};

class ProjectCameraUnits : public testing::TestWithParam<UnitsCase>
{
};

// The lens as read from the file reaches the renderer in millimetres, and keeps them once the
// picture's aspect has replaced the file's (as a save or a camera switch takes the view's camera).
TEST_P(ProjectCameraUnits, FileLensReachesTheRendererInMillimetres)
{
    CProjectCamera camera = GetParam().file;
    camera.ConvertOlderMillimetres();
    float details[CD_COUNT];
    camera.ToRendererDetails(details);
    EXPECT_EQ(details[13], -45.0f);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(details[CD_APERTURE + i], GetParam().millimetres[i], 1e-4f) << i;

    details[CD_ASPECT] = 4.0f / 3.0f;
    camera.FromRendererDetails(details);
    float again[CD_COUNT];
    camera.ToRendererDetails(again);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(again[CD_APERTURE + i], GetParam().millimetres[i], 1e-4f) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ProjectCameraUnits,
    testing::Values(
        // 1.41732 inches is the 36 mm film; 0.1 inch of film back is 2.54 mm.
        UnitsCase{"Inches", Camera(1.41732f, 0.1f, -0.2f, 23.0f, 1.0f),
                  {36.0f, 2.54f, -5.08f, 23.0f, 1.0f}},
        // An older file of this studio: the renderer's 36 / 50 and the film back as fractions
        // of the picture's width and height (36 / 1.5 = 24 mm high).
        UnitsCase{"OlderMillimetres", Camera(36.0f, 0.25f, 0.5f, 50.0f, 1.5f),
                  {36.0f, 9.0f, 12.0f, 50.0f, 1.5f}},
        // 0.1 of 36 mm wide and 0.2 of 36 mm high at the file's aspect of 1.
        UnitsCase{"OlderMillimetresSquare", Camera(36.0f, 0.1f, 0.2f, 50.0f, 1.0f),
                  {36.0f, 3.6f, 7.2f, 50.0f, 1.0f}}),
    [](const testing::TestParamInfo<UnitsCase>& info) { return std::string(info.param.name); });

TEST(ProjectCamera, AnUnmovedLensKeepsTheFilesValuesAndAMovedOneIsWrittenInInches)
{
    for (const CProjectCamera& file :
         {Camera(1.41732001f, -0.2075f, 0.2103f, 23.0f, 1.0f), Camera(36.0f, 0.1f, 0.0f, 50.0f, 1.0f)})
    {
        CProjectCamera camera = file;
        float details[CD_COUNT];
        camera.ToRendererDetails(details);
        details[12] = 3.0f;
        details[CD_ASPECT] = 1.5f;
        camera.FromRendererDetails(details);
        EXPECT_EQ(camera.m_mMatrix[3][0], 3.0f);
        EXPECT_EQ(camera.m_fAspect, 1.5f);
        EXPECT_EQ(camera.m_fAperture, file.m_fAperture);
        EXPECT_EQ(camera.m_fFilmBackX, file.m_fFilmBackX);
        EXPECT_EQ(camera.m_fFilmBackY, file.m_fFilmBackY);
        EXPECT_EQ(camera.m_fFocalLength, file.m_fFocalLength);
    }

    // A film-back zoom of 2 as the renderer reports it: focal length and film back doubled.
    CProjectCamera camera = Camera(36.0f, 0.0f, 0.0f, 50.0f, 1.0f);
    const float zoomed[CD_COUNT] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1,
                                    36.0f, 5.08f, -2.54f, 100.0f, 1.0f};
    camera.FromRendererDetails(zoomed);
    EXPECT_NEAR(camera.m_fAperture, 1.417323f, 1e-5f);
    EXPECT_NEAR(camera.m_fFilmBackX, 0.2f, 1e-6f);
    EXPECT_NEAR(camera.m_fFilmBackY, -0.1f, 1e-6f);
    EXPECT_EQ(camera.m_fFocalLength, 100.0f);
}
} // namespace
