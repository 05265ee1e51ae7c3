// The director's matrix stacks, projections, view-to-GL conversion, GL view
// installation and start-up settings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DirectorTestSupport.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/math/Vec4.h"
#include "platform/GL.h"
#include "platform/GLView.h"
#include "renderer/Configuration.h"
#include "support/GLTableOverride.h"

using directortest::DirectorTest;
using kite::Director;
using kite::Mat4;
using kite::MatrixStackType;
using kite::Vec2;

namespace {

Mat4 translation(float x, float y, float z) {
    Mat4 m;
    Mat4::createTranslation(x, y, z, &m);
    return m;
}

void expectMatrixNear(const Mat4& a, const Mat4& b, float tolerance = 1e-4f) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
    }
}

// Where a GL point lands in normalised device coordinates.
Vec2 toNdc(const Mat4& clip, float x, float y) {
    kite::Vec4 v = clip * kite::Vec4(x, y, 0.0f, 1.0f);
    return Vec2(v.x / v.w, v.y / v.w);
}

int g_getStringCalls = 0;
PFNGLGETSTRINGPROC g_realGetString = nullptr;
const GLubyte* GL_APIENTRY countingGetString(GLenum name) {
    ++g_getStringCalls;
    return g_realGetString(name);
}

} // namespace

// ---------------------------------------------------------------------------
// Matrix stacks

TEST_F(DirectorTest, MatrixStacksPushPopAndLoadTheirOwnKindOnly) {
    Director* d = director();
    // Each stack starts at depth 1 after this call, which is why a single push below reports a
    // depth of 2.
    d->initMatrixStack();
    const Mat4 a = translation(1, 2, 3);
    const Mat4 b = translation(4, 5, 6);

    d->loadMatrix(MatrixStackType::PROJECTION, a);
    // Pushing duplicates the top, so the new top reads back as `a` until something is loaded over
    // it.
    d->pushMatrix(MatrixStackType::PROJECTION);
    EXPECT_EQ(d->getMatrixStackDepth(MatrixStackType::PROJECTION), 2u);
    expectMatrixNear(d->getMatrix(MatrixStackType::PROJECTION), a); // a copy of the top

    // Loading replaces only the top of the projection stack; the checks that follow show the other
    // two kinds still hold identity.
    d->loadMatrix(MatrixStackType::PROJECTION, b);
    expectMatrixNear(d->getMatrix(MatrixStackType::PROJECTION), b);
    expectMatrixNear(d->getMatrix(MatrixStackType::MODELVIEW), Mat4::IDENTITY);
    expectMatrixNear(d->getMatrix(MatrixStackType::TEXTURE), Mat4::IDENTITY);

    // Popping drops `b` and uncovers the copy of `a` left underneath by the push.
    d->popMatrix(MatrixStackType::PROJECTION);
    expectMatrixNear(d->getMatrix(MatrixStackType::PROJECTION), a);

    d->loadMatrix(MatrixStackType::TEXTURE, b);
    d->loadIdentityMatrix(MatrixStackType::TEXTURE);
    expectMatrixNear(d->getMatrix(MatrixStackType::TEXTURE), Mat4::IDENTITY);

    // The reset brings every kind back to one identity matrix, whatever was pushed or loaded
    // before.
    d->resetMatrixStack();
    for (MatrixStackType type : {MatrixStackType::MODELVIEW, MatrixStackType::PROJECTION, MatrixStackType::TEXTURE}) {
        EXPECT_EQ(d->getMatrixStackDepth(type), 1u);
        expectMatrixNear(d->getMatrix(type), Mat4::IDENTITY);
    }
}

TEST_F(DirectorTest, UnknownMatrixStackKindReadsModelViewAndChangesNothing) {
    Director* d = director();
    d->initMatrixStack();
    // A kind outside the three the tests name, used to probe how every entry point handles it.
    const auto unknown = static_cast<MatrixStackType>(7);
    const Mat4 a = translation(1, 2, 3);
    d->loadMatrix(MatrixStackType::MODELVIEW, a);

    // Reading an unknown kind falls back to the model-view top, so it returns `a`.
    expectMatrixNear(d->getMatrix(unknown), a);
    // Writes to the unknown kind are all ignored: model-view still holds `a` at depth 1, and the
    // other stacks stay identity.
    d->pushMatrix(unknown);
    d->loadMatrix(unknown, translation(9, 9, 9));
    d->loadIdentityMatrix(unknown);
    d->popMatrix(unknown);
    expectMatrixNear(d->getMatrix(MatrixStackType::MODELVIEW), a);
    expectMatrixNear(d->getMatrix(MatrixStackType::PROJECTION), Mat4::IDENTITY);
    expectMatrixNear(d->getMatrix(MatrixStackType::TEXTURE), Mat4::IDENTITY);
    EXPECT_EQ(d->getMatrixStackDepth(MatrixStackType::MODELVIEW), 1u);
    // The depth query reports 0 for a kind it does not know, unlike getMatrix, which falls back to
    // model-view.
    EXPECT_EQ(d->getMatrixStackDepth(unknown), 0u);
}

TEST_F(DirectorTest, GLToClipTransformIsProjectionTimesModelView) {
    Director* d = director();
    // A translation and a scale give different products in the two orders, so the result proves
    // which order is used.
    const Mat4 projection = translation(0, 0, -5);
    Mat4 modelview;
    Mat4::createScale(2, 3, 1, &modelview);
    d->loadMatrix(MatrixStackType::PROJECTION, projection);
    d->loadMatrix(MatrixStackType::MODELVIEW, modelview);

    // Filled with junk first, so the check proves the call overwrites the destination rather than
    // leaving it alone.
    Mat4 out = translation(7, 7, 7);
    kite::GLToClipTransform(&out);
    // Projection on the left: a GL point is scaled by the model-view first and then moved by the
    // projection.
    expectMatrixNear(out, projection * modelview);
    kite::GLToClipTransform(nullptr); // no destination: nothing
}

// ---------------------------------------------------------------------------
// Projections

TEST_F(DirectorTest, CustomProjectionKeepsTheMatricesButSetsViewportAndAnnounces) {
    Director* d = director();
    const Mat4 projection = translation(1, 2, 3);
    const Mat4 modelview = translation(4, 5, 6);
    d->loadMatrix(MatrixStackType::PROJECTION, projection);
    d->loadMatrix(MatrixStackType::MODELVIEW, modelview);
    int announcements = 0;
    d->getEventDispatcher()->addCustomEventListener(Director::EVENT_PROJECTION_CHANGED,
                                                    [&](kite::EventCustom*) { ++announcements; });
    // An odd viewport, so the checks show setProjection replaces it with the whole 1136 by 640
    // window even for CUSTOM.
    glViewport(1, 2, 3, 4);

    // CUSTOM leaves both loaded matrices untouched and only resets the viewport and fires the
    // event.
    d->setProjection(Director::Projection::CUSTOM);

    expectMatrixNear(d->getMatrix(MatrixStackType::PROJECTION), projection);
    expectMatrixNear(d->getMatrix(MatrixStackType::MODELVIEW), modelview);
    EXPECT_EQ(d->getProjection(), Director::Projection::CUSTOM);
    // Exactly one EVENT_PROJECTION_CHANGED for one setProjection call.
    EXPECT_EQ(announcements, 1);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 1136);
    EXPECT_EQ(viewport[3], 640);
}

TEST_F(DirectorTest, TwoAndThreeDimensionalProjectionsMapTheWindowOntoClipSpace) {
    Director* d = director();
    const float w = d->getWinSize().width;
    const float h = d->getWinSize().height;
    // The expected corner values and the eye distance below all depend on this 1136 by 640 window.
    ASSERT_EQ(w, 1136.0f);
    ASSERT_EQ(h, 640.0f);

    for (Director::Projection p : {Director::Projection::_2D, Director::Projection::_3D}) {
        SCOPED_TRACE(static_cast<int>(p));
        // Dirtying the model-view proves that setProjection resets it to identity under either
        // projection.
        d->loadMatrix(MatrixStackType::MODELVIEW, translation(3, 3, 3));
        d->setProjection(p);
        expectMatrixNear(d->getMatrix(MatrixStackType::MODELVIEW), Mat4::IDENTITY);
        const Mat4 clip = d->getMatrix(MatrixStackType::PROJECTION);
        // The window's z = 0 plane fills the clip square exactly under either
        // projection: in 3D the eye stands where the window's height spans
        // the 60-degree field of view. (An eye a mere 0.16 % nearer puts the
        // corners 1.6e-3 outside.)
        const float tolerance = 1e-5f;
        // Under 2D, x = 0 maps to -1, x = 1136 to +1, and the centre (568, 320) to (0, 0); under
        // 3D the divide by w must land on the same points.
        Vec2 bottomLeft = toNdc(clip, 0, 0);
        Vec2 topRight = toNdc(clip, w, h);
        Vec2 centre = toNdc(clip, w / 2, h / 2);
        EXPECT_NEAR(bottomLeft.x, -1.0f, tolerance);
        EXPECT_NEAR(bottomLeft.y, -1.0f, tolerance);
        EXPECT_NEAR(topRight.x, 1.0f, tolerance);
        EXPECT_NEAR(topRight.y, 1.0f, tolerance);
        EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
        EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
    }
    Mat4 ortho;
    // The 2D projection must equal this exact orthographic box: the window in x and y, and depth
    // from -1024 to 1024.
    Mat4::createOrthographicOffCenter(0, w, 0, h, -1024, 1024, &ortho);
    d->setProjection(Director::Projection::_2D);
    expectMatrixNear(d->getMatrix(MatrixStackType::PROJECTION), ortho, 1e-6f);
    // (h / 2) / tan(30 degrees).
    EXPECT_FLOAT_EQ(d->getZEye(), h * std::sqrt(3.0f) / 2.0f);
}

TEST_F(DirectorTest, ConvertToGLFlipsTheViewAxisUnderEitherProjection) {
    Director* d = director();
    const float w = 1136.0f;
    const float h = 640.0f;
    struct Case {
        Vec2 view;
        Vec2 gl;
    };
    // View y runs down from the top and GL y runs up, so gl.y = h - view.y with x unchanged; for
    // example (100, 50) maps to (100, 590).
    const Case cases[] = {
        {Vec2(0, 0), Vec2(0, h)},
        {Vec2(w, h), Vec2(w, 0)},
        {Vec2(0, h), Vec2(0, 0)},
        {Vec2(w / 2, h / 2), Vec2(w / 2, h / 2)},
        {Vec2(100, 50), Vec2(100, h - 50)},
    };
    // Exact under either projection: in 3D too a point of the view is one
    // pixel of the z = 0 plane, even at the corners (to the thousandths of
    // a pixel that inverting the perspective in float leaves).
    for (Director::Projection p : {Director::Projection::_2D, Director::Projection::_3D}) {
        d->setProjection(p);
        // The 3D tolerance is wider because undoing the perspective in float leaves errors in the
        // thousandths of a pixel.
        const float tolerance = p == Director::Projection::_2D ? 1e-3f : 1e-2f;
        for (const Case& c : cases) {
            Vec2 gl = d->convertToGL(c.view);
            EXPECT_NEAR(gl.x, c.gl.x, tolerance) << "projection " << static_cast<int>(p) << " at " << c.view.x;
            EXPECT_NEAR(gl.y, c.gl.y, tolerance) << "projection " << static_cast<int>(p) << " at " << c.view.y;
        }
    }
}

// ---------------------------------------------------------------------------
// GL view installation

TEST_F(DirectorTest, InstalledViewGivesWindowSizeAndEnablesEvents) {
    Director* d = director();
    // The fixture's headless app installs its own view, and the director hands back that same
    // pointer.
    EXPECT_EQ(d->getOpenGLView(), app.glview());
    EXPECT_FLOAT_EQ(d->getWinSize().width, 1136.0f);
    EXPECT_FLOAT_EQ(d->getWinSize().height, 640.0f);
    EXPECT_FLOAT_EQ(d->getWinSizeInPixels().width, 1136.0f);
    EXPECT_TRUE(d->getEventDispatcher()->isEnabled());
    // GPU facts were gathered for the view.
    EXPECT_TRUE(kite::Configuration::getInstance()->getValue("gl.supports_NPOT", kite::Value(false)).asBool());
}

TEST_F(DirectorTest, InstallingTheSameViewAgainReadsNothing) {
    kitetest::GLTableOverride guard;
    // Must be set before the table entry is swapped, because the counting hook forwards every call
    // through this pointer.
    g_realGetString = guard.original().GetString;
    guard.table().GetString = &countingGetString;
    g_getStringCalls = 0;
    // Reinstalling the view already in place makes no glGetString call, so the GPU facts are not
    // queried a second time.
    director()->setOpenGLView(director()->getOpenGLView());
    EXPECT_EQ(g_getStringCalls, 0);
}

TEST(DirectorWithoutView, EventsStayOffUntilAViewIsInstalled) {
    kitetest::HeadlessOptions options;
    options.withGLView = false;
    kitetest::HeadlessApp app(options);
    ASSERT_TRUE(app.ok()) << app.error();
    Director* d = Director::getInstance();
    EXPECT_EQ(d->getOpenGLView(), nullptr);
    // Without a view the dispatcher stays disabled and the window size stays 0.
    EXPECT_FALSE(d->getEventDispatcher()->isEnabled());
    EXPECT_EQ(d->getWinSize().width, 0.0f);
    // No view: the point comes back as it is.
    EXPECT_EQ(d->convertToGL(Vec2(3, 4)), Vec2(3, 4));
}

// ---------------------------------------------------------------------------
// Start-up settings

TEST(DirectorSettings, StartUpReadsTheConfiguredRateAndProjection) {
    kitetest::HeadlessOptions options;
    options.withGLView = false; // the director is made below, after the settings
    kitetest::HeadlessApp app(options);
    ASSERT_TRUE(app.ok()) << app.error();
    // The settings must be written before any director exists, because a director reads them only
    // when it is built.
    ASSERT_FALSE(Director::hasInstance());

    struct Case {
        kite::Value fps;
        const char* projection;
        double interval;
        Director::Projection expected;
    };
    // Missing fps gives 1/60 and a missing projection gives 3D; a number or numeric text sets the
    // rate, and "2d" or "custom" picks the projection.
    const Case cases[] = {
        {kite::Value(), nullptr, 1.0 / 60, Director::Projection::_3D},
        {kite::Value(30), "2d", 1.0 / 30, Director::Projection::_2D},
        {kite::Value("20"), "custom", 1.0 / 20, Director::Projection::CUSTOM},
        // Unknown text keeps the default projection; a zero rate is refused.
        {kite::Value(0), "isometric", 1.0 / 60, Director::Projection::_3D},
    };
    for (const Case& c : cases) {
        // Fetched again on every pass, because destroyInstance at the end of the previous pass
        // dropped the old configuration.
        kite::Configuration* conf = kite::Configuration::getInstance();
        conf->setValue("kite.fps", c.fps);
        // A null projection is stored as an empty Value, so the director finds no setting and
        // keeps its default.
        conf->setValue("kite.gl.projection", c.projection ? kite::Value(c.projection) : kite::Value());
        // Builds a fresh director, which reads both settings while it is created.
        Director* d = Director::getInstance();
        EXPECT_DOUBLE_EQ(d->getAnimationInterval(), c.interval);
        EXPECT_EQ(d->getProjection(), c.expected);
        Director::destroyInstance(); // also drops the configuration
        ASSERT_FALSE(Director::hasInstance());
    }
}
