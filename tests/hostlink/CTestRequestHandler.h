/*
 * Connects a lambda to each of the link's signals it handles, so that a test can drive the link
 * and then compare plain text lines. A request's lambda first fills any out-values, then calls
 * Answer, which stores m_code as the result and passes the line to Record. Record appends it to
 * m_calls and finally runs m_onCall if one is set. Tests steer the replies through the public
 * fields, which are read anew at each request, so they can be changed between requests.
 */
#pragma once

// Stands in for the controller's request handlers: records every request signal as one line
// ("SHOW", "LOAD_PROJECT abc", ...) and answers with m_code, the out-values set below.

#include "hostlink/CZarimApiInterface.h"

#include <QObject>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Being a QObject lets it serve as the context of the connections: they end when it is destroyed,
// so no lambda runs on a dead handler. It declares no signals or slots of its own and so needs no
// Q_OBJECT.
class CTestRequestHandler : public QObject
{
public:
    // The link is used only to connect and is not kept. With the default connection type a lambda
    // runs directly when the signal comes from this object's thread. From another thread it is
    // queued, and runs only if this object's thread has an event loop.
    explicit CTestRequestHandler(CZarimApiInterface& link)
    {
        using L = CZarimApiInterface;
        // An error report is not a request and has no result to fill in, so it goes straight to
        // Record and leaves m_code out of it.
        connect(&link, &L::signalListeningError, this,
                [this](const std::string& text) { Record("ERROR " + text); });
        connect(&link, &L::signalZARIM_MSG_INIT, this,
                [this](RETVAL_PTR code, unsigned version, std::string host) {
                    Answer(code, "INIT " + std::to_string(version) + " " + host);
                });
        connect(&link, &L::signalZARIM_MSG_INIT_EX, this,
                [this](RETVAL_PTR code, unsigned host, unsigned dll, std::string name,
                       std::string plugin) {
                    Answer(code, "INIT_EX " + std::to_string(host) + " " + std::to_string(dll) +
                                     " " + name + " [" + plugin + "]");
                });
        connect(&link, &L::signalZARIM_MSG_SET_SETTINGS, this,
                [this](RETVAL_PTR code, STDSTR_PTR text) { Answer(code, "SET_SETTINGS " + *text); });
        // Out-values are set before Answer, here and below, because Answer ends in m_onCall and a
        // callback should find the reply complete.
        connect(&link, &L::signalZARIM_MSG_ISRUNNING, this, [this](RETVAL_PTR code, BOOL_PTR flag) {
            *flag = true;
            Answer(code, "ISRUNNING");
        });
        // Reports what the test put in m_visible. SHOW and HIDE below are only recorded and do not
        // change it.
        connect(&link, &L::signalZARIM_MSG_ISVISIBLE, this, [this](RETVAL_PTR code, BOOL_PTR flag) {
            *flag = m_visible;
            Answer(code, "ISVISIBLE");
        });
        connect(&link, &L::signalZARIM_MSG_SHOW, this, [this](RETVAL_PTR c) { Answer(c, "SHOW"); });
        connect(&link, &L::signalZARIM_MSG_HIDE, this, [this](RETVAL_PTR c) { Answer(c, "HIDE"); });
        connect(&link, &L::signalZARIM_MSG_ENABLE, this,
                [this](RETVAL_PTR c) { Answer(c, "ENABLE"); });
        connect(&link, &L::signalZARIM_MSG_DISABLE, this,
                [this](RETVAL_PTR c) { Answer(c, "DISABLE"); });
        connect(&link, &L::signalZARIM_MSG_EXIT, this, [this](RETVAL_PTR c) { Answer(c, "EXIT"); });
        connect(&link, &L::signalZARIM_MSG_FORCE_RENDER, this,
                [this](RETVAL_PTR c) { Answer(c, "FORCE_RENDER"); });
        // The text is kept so that SAVE_PROJECT can hand it back: after loading "abc" a save
        // returns "abc", and before any load it returns an empty string.
        connect(&link, &L::signalZARIM_MSG_LOAD_PROJECT, this, [this](RETVAL_PTR c, STDSTR_PTR t) {
            m_project = *t;
            Answer(c, "LOAD_PROJECT " + *t);
        });
        connect(&link, &L::signalZARIM_MSG_SAVE_PROJECT, this, [this](RETVAL_PTR c, STDSTR_PTR t) {
            *t = m_project;
            Answer(c, "SAVE_PROJECT");
        });
        connect(&link, &L::signalZARIM_MSG_UPDATE_BACKGROUND, this,
                [this](RETVAL_PTR c, STDSTR_PTR t) { Answer(c, "UPDATE_BACKGROUND " + *t); });
        connect(&link, &L::signalZARIM_MSG_POSITION_LIGHT, this, [this](RETVAL_PTR c, float u, float v) {
            Answer(c, "POSITION_LIGHT " + Num(u) + " " + Num(v));
        });
        connect(&link, &L::signalZARIM_MSG_SELECT_LIGHT, this, [this](RETVAL_PTR c, float u, float v) {
            Answer(c, "SELECT_LIGHT " + Num(u) + " " + Num(v));
        });
        connect(&link, &L::signalZARIM_MSG_SET_HOSTANDRENDERER, this,
                [this](RETVAL_PTR c, STDSTR_PTR h, STDSTR_PTR r) {
                    Answer(c, "SET_HOSTANDRENDERER " + *h + " " + *r);
                });
        connect(&link, &L::signalZARIM_MSG_GET_HOSTRENDERERS, this,
                [this](RETVAL_PTR c, STDSTR_PTR t) {
                    *t = "Renderer A,Renderer B";
                    Answer(c, "GET_HOSTRENDERERS");
                });
        // Num prints a bool as 1 or 0, so flip = true with 90 degrees is recorded as
        // "SET_HOSTRENDERER_TRANSFORM 1 90".
        connect(&link, &L::signalZARIM_MSG_SET_HOSTRENDERER_TRANSFORM, this,
                [this](RETVAL_PTR c, bool flip, float degrees) {
                    Answer(c, "SET_HOSTRENDERER_TRANSFORM " + Num(flip) + " " + Num(degrees));
                });
        connect(&link, &L::signalZARIM_MSG_TOGGLE_LIGHTPAINT, this,
                [this](RETVAL_PTR c, bool on) { Answer(c, "TOGGLE_LIGHTPAINT " + Num(on)); });
        connect(&link, &L::signalZARIM_MSG_LOAD_SCENE_FILE, this,
                [this](RETVAL_PTR c, STDSTR_PTR path, bool temporary) {
                    Answer(c, "LOAD_SCENE_FILE " + *path + " " + Num(temporary));
                });
        connect(&link, &L::signalZARIM_MSG_SHOW_RENDER_DIALOG, this,
                [this](RETVAL_PTR c, STDSTR_PTR t) {
                    *t = "/tmp/render.exr";
                    Answer(c, "SHOW_RENDER_DIALOG");
                });
        connect(&link, &L::signalZARIM_MSG_GET_CURRENT_NODE_POSITION, this,
                [this](RETVAL_PTR c, FLOAT_PTR u, FLOAT_PTR v) {
                    *u = 0.25f;
                    *v = 0.75f;
                    Answer(c, "GET_CURRENT_NODE_POSITION");
                });
        // The two strings are inputs and go into the line; flip and degrees are outputs with fixed
        // values, which the line does not show.
        connect(&link, &L::signalZARIM_MSG_GET_HOSTRENDERER_SETTINGS, this,
                [this](RETVAL_PTR c, STDSTR_PTR h, STDSTR_PTR r, BOOL_PTR flip, FLOAT_PTR degrees) {
                    *flip = true;
                    *degrees = 90;
                    Answer(c, "GET_HOSTRENDERER_SETTINGS " + *h + " " + *r);
                });
        connect(&link, &L::signalZARIM_MSG_SELECT_SCENE_FILE_CAMERA, this,
                [this](RETVAL_PTR c, STDSTR_PTR t) { Answer(c, "SELECT_SCENE_FILE_CAMERA " + *t); });
        connect(&link, &L::signalZARIM_MSG_SET_SCENE_FILE_ZUP, this,
                [this](RETVAL_PTR c, bool on) { Answer(c, "SET_SCENE_FILE_ZUP " + Num(on)); });
        connect(&link, &L::signalZARIM_MSG_SET_PROXY_FORMAT, this,
                [this](RETVAL_PTR c, eProxyFormat f) { Answer(c, "SET_PROXY_FORMAT " + Num(f)); });
        connect(&link, &L::signalZARIM_MSG_NEW_PROJECT, this,
                [this](RETVAL_PTR c, eNewProjectOptions o, STDSTR_PTR t) {
                    Answer(c, "NEW_PROJECT " + Num(o) + " " + *t);
                });
        // Only op, fU, fV and the z of Vector2 reach the line; a wrong value in another field
        // would go unnoticed here.
        connect(&link, &L::signalZARIM_MSG_LIGHTPAINT, this,
                [this](RETVAL_PTR c, const CZARIMLightPaint* p) {
                    Answer(c, "LIGHTPAINT " + Num(p->op) + " " + Num(p->fU) + " " + Num(p->fV) +
                                  " " + Num(p->Vector2.z));
                });
        connect(&link, &L::signalZARIM_MSG_FRAMEBUFFER_AVAILABLE, this,
                [this](RETVAL_PTR c, const CZARIMFrameBuffer* b) {
                    // Only the first value is read, as a float, so a buffer that is passed must
                    // hold at least one. A null pointer is allowed and recorded as "none".
                    const float* pixels = static_cast<const float*>(b->pPixels);
                    Answer(c, "FRAMEBUFFER_AVAILABLE " + Num(b->Width) + " " + Num(b->Height) +
                                  " " + Num(b->PixelFormat) + " " +
                                  (pixels ? Num(pixels[0]) : std::string("none")));
                });
    }

    // Stream formatting keeps the lines short: 0.25f gives "0.25" and 1.0f gives "1", where
    // std::to_string would give "0.250000" and "1.000000". Expected lines in tests depend on this.
    template <typename T>
    static std::string Num(T value)
    {
        std::ostringstream text;
        text << value;
        return text.str();
    }

    // Lines in the order the signals were handled; nothing here clears them.
    std::vector<std::string> m_calls;
    // Optional hook, run on the thread that handles the signal.
    std::function<void(const std::string&)> m_onCall;
    // Given as the result of each request until a test changes it.
    eDllReturn m_code = ZARIM_OK;
    bool m_visible = false;
    std::string m_project;

private:
    // The line is stored before the hook runs, so a callback finds its own call as the last entry
    // of m_calls.
    void Record(const std::string& line)
    {
        m_calls.push_back(line);
        if (m_onCall)
            m_onCall(line);
    }
    // The result is written before Record, so a callback that changes m_code affects the next
    // request and not the current one.
    void Answer(RETVAL_PTR code, const std::string& line)
    {
        *code = m_code;
        Record(line);
    }
};
