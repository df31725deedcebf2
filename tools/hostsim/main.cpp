// hostsim: a small 3D host that loads the connection library with dlopen and drives it from a
// script of commands (one per line, from a file or standard input), printing every result and
// every callback as it arrives. Run "hostsim LIBRARY [SCRIPT]"; "help" lists the commands.

#include "Lumerin5Connection.h"
#include "ZarimCallbacks.h"
#include "core/Utf8Text.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Guards standard output as well as gLines, gWaitCursor, gLastFile and gLastFileOnDisk. It is not
// recursive, so code that holds it must not call Print, WaitFor, Count or RememberFile.
std::mutex gOutputLock;
std::condition_variable gOutputChanged;
// Every line printed, and where the next "waitfor" starts looking.
std::vector<std::string> gLines;
// An index into gLines that only moves forward. It stays valid because lines are appended and
// never removed.
size_t gWaitCursor = 0;
// Set once in main before the first command runs; Symbol and CodeName look up their functions
// through it.
void* gLibrary = nullptr;
// This version and the host name below are what OnDll answers when the library asks for them.
// "dll-init" replaces them before it calls the library.
unsigned gDllVersion = 15;
std::string gDllHost = "hostsim";
// The project text of the last "save".
std::string gSavedProject;

// Writes the line and records it in one locked step, so the order in gLines is the order on the
// screen even when callbacks arrive on other threads. The wake-up lets a WaitFor on another thread
// look at the new line.
void Print(const std::string& line)
{
    const std::lock_guard<std::mutex> lock(gOutputLock);
    std::fputs((line + "\n").c_str(), stdout);
    // Without the flush, a reader at the other end of a pipe would see the lines only once the
    // buffer fills or the program ends.
    std::fflush(stdout);
    gLines.push_back(line);
    gOutputChanged.notify_all();
}

// Lines of the waiting commands themselves never match.
bool Matches(const std::string& line, const std::string& text)
{
    // rfind with position 0 can match only at the start, so this is a prefix test. A result such
    // as "count cb -> 3" contains "cb" itself and would otherwise raise the next "count cb" by
    // one.
    return line.rfind("waitfor ", 0) != 0 && line.rfind("count ", 0) != 0 &&
           line.find(text) != std::string::npos;
}

// Waits until a line printed after the last match contains the text.
bool WaitFor(const std::string& text, int ms)
{
    std::unique_lock<std::mutex> lock(gOutputLock);
    // The deadline is fixed once, so wake-ups for unrelated lines do not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // The scan comes before the wait, so a line printed before the command was read is still
        // found, even with 0 ms. Lines that do not match are passed for good: if A and then B were
        // printed, waiting for B also uses up A, and a later wait for A needs a new one.
        for (; gWaitCursor < gLines.size(); ++gWaitCursor) {
            if (Matches(gLines[gWaitCursor], text)) {
                // Steps past the match, so the next "waitfor" with the same text needs another
                // line.
                ++gWaitCursor;
                return true;
            }
        }
        // Releases the lock while it sleeps, which is what lets Print add lines, and holds it
        // again on return, before gLines is read.
        if (gOutputChanged.wait_until(lock, deadline) == std::cv_status::timeout)
            return false;
    }
}

// The number of lines printed so far that contain the text.
size_t Count(const std::string& text)
{
    // Looks at the whole history and leaves gWaitCursor alone, so counting never affects a later
    // "waitfor". An empty text matches every line except those of the waiting commands.
    const std::lock_guard<std::mutex> lock(gOutputLock);
    size_t count = 0;
    for (const std::string& line : gLines)
        count += Matches(line, text) ? 1 : 0;
    return count;
}

// T must be exactly the pointer type of the exported function, because the cast cannot check it. A
// missing name ends the host with status 2, so callers use the result without a test.
template <typename T>
T Symbol(const char* name)
{
    void* address = dlsym(gLibrary, name);
    if (!address) {
        Print(std::string("missing symbol ") + name);
        std::exit(2);
    }
    return reinterpret_cast<T>(address);
}

const char* CodeName(eDllReturn code)
{
    // Looked up on the first call and kept from then on, even if it is null. The name is the
    // mangled form of GetDllReturnCodeString(eDllReturn), since dlsym knows nothing of C++
    // signatures. Unlike in Symbol, a missing function is not fatal and gives "?".
    static const auto name =
        reinterpret_cast<const char* (*)(eDllReturn)>(dlsym(gLibrary, "_Z22GetDllReturnCodeString10eDllReturn"));
    return name ? name(code) : "?";
}

// Callers make the library call before or while building the arguments, so callbacks that run
// during the call are printed above its result line.
void Result(const std::string& command, eDllReturn code, const std::string& extra = "")
{
    Print(command + " -> " + CodeName(code) + (extra.empty() ? "" : " " + extra));
}

// The characters of a UTF-8 argument, as the host hands wide text over; text that is no
// UTF-8 gives its bytes.
std::vector<uint32_t> Characters(const std::string& text)
{
    // wchar_t has 32 bits on Linux, so each element becomes one whole character: the two bytes C3
    // A9 give the single value 0xE9. No terminating zero is added, so users of the result must go
    // by its size.
    std::wstring wide;
    if (!Utf8ToWide(text.data(), text.data() + text.size(), wide))
        return std::vector<uint32_t>(text.begin(), text.end());
    return std::vector<uint32_t>(wide.begin(), wide.end());
}

// Stream formatting drops trailing zeros, giving "1,0,2.5" where std::to_string would print
// "2.500000". Scripts that wait for a position have to spell it this way.
std::string Vec3(const CZARIMVec3f& v)
{
    std::ostringstream text;
    text << v.x << "," << v.y << "," << v.z;
    return text.str();
}

// Callbacks of the named interface.
eDllReturn OnRawFormat(unsigned w, unsigned h, eRawFormat f)
{
    Print("cb RawFormat " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(f));
    return ZARIM_OK;
}
eDllReturn OnLiveUpdateRaw(const float* pixels, unsigned w, unsigned h)
{
    double sum = 0;
    // Four floats for each pixel. The cast comes first so that the product is computed as size_t
    // and not in 32 bits.
    const size_t count = static_cast<size_t>(w) * h * 4;
    // With more than two pixels the first two floats are left out of the sum: a 2 x 1 image adds
    // all 8 values, a 2 x 2 image adds 14 of its 16.
    for (size_t i = count > 8 ? 2 : 0; i < count; ++i)
        sum += pixels[i];
    std::ostringstream text;
    text << "cb LiveUpdateRaw " << w << " " << h << " sum " << sum;
    Print(text.str());
    return ZARIM_OK;
}
// The file of the last file callback, and whether it was there during the callback.
std::string gLastFile;
// Tested while the callback runs, so "lastfile" reports the state at that moment and not the state
// when the command is read.
bool gLastFileOnDisk = false;

void RememberFile(const std::string& path)
{
    const std::lock_guard<std::mutex> lock(gOutputLock);
    gLastFile = path;
    // An empty path counts as missing. F_OK asks only whether the file exists, not whether it can
    // be read.
    gLastFileOnDisk = !path.empty() && access(path.c_str(), F_OK) == 0;
}

eDllReturn OnLiveUpdateFile(const std::string& path)
{
    // Remember first, print second: once a script's "waitfor" has seen the line, "lastfile"
    // already has the matching file.
    RememberFile(path);
    Print("cb LiveUpdateFile " + path);
    return ZARIM_OK;
}
eDllReturn OnEnvmapUpdate(const std::string& path)
{
    Print("cb EnvmapUpdate " + path);
    return ZARIM_OK;
}
eDllReturn OnHideClose()
{
    Print("cb HideClose");
    return ZARIM_OK;
}
eDllReturn OnLightCreated(const CZARIMLightCreated& r)
{
    Print("cb LightCreated " + std::to_string(r.ID) + " " + r.Name + " pos " +
          Vec3(r.Transform.Position) + " rot " + Vec3(r.Transform.Rotation));
    return ZARIM_OK;
}
eDllReturn OnLightDeleted(const CZARIMLightDeleted& r)
{
    Print("cb LightDeleted " + std::to_string(r.ID));
    return ZARIM_OK;
}
eDllReturn OnLightTransformed(const CZARIMLightTransformed& r)
{
    Print("cb LightTransformed " + std::to_string(r.ID) + " pos " + Vec3(r.Transform.Position) +
          " rot " + Vec3(r.Transform.Rotation));
    return ZARIM_OK;
}
eDllReturn OnLightProperties(const CZARIMLightProperties& r)
{
    Print("cb LightProperties " + std::to_string(r.ID) + " " + r.Name);
    return ZARIM_OK;
}
eDllReturn OnLightLiveUpdateRaw(const CZARIMLightLiveUpdateRaw& r)
{
    // A null pixel pointer is shown as -1, so the callback can be printed without reading through
    // it.
    Print("cb LightLiveUpdateRaw " + std::to_string(r.ID) + " " + std::to_string(r.Width) + " " +
          std::to_string(r.Height) + " first " + std::to_string(r.pPixels ? r.pPixels[0] : -1.0f));
    return ZARIM_OK;
}
eDllReturn OnLightLiveUpdateFile(const CZARIMLightUpdateFiles& r)
{
    // "lastfile" follows the first file alone; the second is only printed.
    RememberFile(r.File1);
    Print("cb LightLiveUpdateFile " + std::to_string(r.ID) + " " + r.File1 + " " + r.File2);
    return ZARIM_OK;
}
eDllReturn OnLightProductionRenderUpdate(const CZARIMLightUpdateFiles& r)
{
    Print("cb LightProductionRenderUpdate " + std::to_string(r.ID) + " " + r.File1);
    return ZARIM_OK;
}
eDllReturn OnLoadComplete()
{
    Print("cb LoadComplete");
    return ZARIM_OK;
}
eDllReturn OnThumbnail(const CZARIMThumbnail& r)
{
    Print("cb Thumbnail " + std::to_string(r.eThumbnailType) + " " + std::to_string(r.uLightID) +
          " " + r.File);
    return ZARIM_OK;
}
eDllReturn OnLightPaintRequest(float u, float v, eZARIMLightPaintOperation op)
{
    std::ostringstream text;
    text << "cb LightPaintRequest " << u << " " << v << " " << op;
    Print(text.str());
    return ZARIM_OK;
}

// The single callback of the older interface.
eDllReturn OnDll(eDllMsg id, unsigned long long a, unsigned long long b)
{
    // What a and b hold depends on the message: plain numbers for some, addresses carried as
    // integers for others. Each branch below therefore has its own reading of them.
    std::ostringstream text;
    text << "dllcb 0x" << std::hex << id << std::dec;
    // The two information requests return before the Print at the end, so they leave no "dllcb"
    // line to wait for. Here a is the address of a 32-bit version and b that of a text buffer,
    // which receives four bytes including the terminator.
    if (id == ZARIM_REQ_INFO_VERSION) {
        *reinterpret_cast<uint32_t*>(a) = gDllVersion;
        std::strcpy(reinterpret_cast<char*>(b), "1.0");
        return ZARIM_OK;
    }
    if (id == ZARIM_REQ_INFO_HOST) {
        auto* wide = reinterpret_cast<uint32_t*>(a);
        const std::vector<uint32_t> host = Characters(gDllHost);
        // b is the size of the buffer in bytes, and the strict comparison keeps its last element
        // free. With b = 16 the indexes 0, 1 and 2 pass (4, 8 and 12 are below 16) and index 3
        // does not, so at most three characters are written.
        for (size_t i = 0; i < host.size() && (i + 1) * 4 < b; ++i)
            wide[i] = host[i];
        return ZARIM_OK;
    }
    if (id == ZARIM_NOTIF_INIT_RAW_FORMAT) {
        text << " a=0x" << std::hex << a << " b=" << std::dec << b;
    } else if (id == ZARIM_NOTIF_LIVEUPDATE_FILE || id == ZARIM_NOTIF_ENVMAP_UPDATE) {
        std::string path;
        // The path arrives as 32-bit units ended by a zero unit; the low byte of each one is kept
        // for printing.
        for (const int32_t* c = reinterpret_cast<const int32_t*>(a); *c; ++c)
            path.push_back(static_cast<char>(*c));
        text << " " << path << " b=" << b;
    } else if (id == ZARIM_NOTIF_LIGHT_CREATED) {
        const auto* r = reinterpret_cast<const CZARIMLightCreatedPre54*>(a);
        // The older record has one rotation value where the named interface's callback prints
        // three, hence the different label.
        text << " " << r->ID << " " << r->Name << " rotz " << r->Transform.Rotation;
    } else if (id == ZARIM_NOTIF_LIGHTPAINT_REQUEST) {
        // a is the address of two floats, u and then v, while b carries the operation itself.
        const auto* uv = reinterpret_cast<const float*>(a);
        text << " " << uv[0] << " " << uv[1] << " op " << b;
    } else {
        text << " b=" << b;
    }
    Print(text.str());
    return ZARIM_OK;
}

// Hands every setter either the handler or null, so each call replaces the whole earlier choice.
// With raw false, only the two pixel callbacks get null and their file counterparts stay set. With
// on false, raw makes no difference.
void RegisterCallbacks(bool on, bool raw = true)
{
    Symbol<void (*)(PfnRawFormat)>("SetCbRawFormat")(on ? &OnRawFormat : nullptr);
    Symbol<void (*)(PfnLiveUpdateRaw)>("SetCbLiveUpdateRaw")(on && raw ? &OnLiveUpdateRaw
                                                                        : nullptr);
    Symbol<void (*)(PfnPath)>("SetCbLiveUpdateFile")(on ? &OnLiveUpdateFile : nullptr);
    Symbol<void (*)(PfnPath)>("SetCbEnvmapUpdate")(on ? &OnEnvmapUpdate : nullptr);
    Symbol<void (*)(PfnNoArgs)>("SetCbHideClose")(on ? &OnHideClose : nullptr);
    Symbol<void (*)(PfnLightCreated)>("SetCbLightCreated")(on ? &OnLightCreated : nullptr);
    Symbol<void (*)(PfnLightDeleted)>("SetCbLightDeleted")(on ? &OnLightDeleted : nullptr);
    Symbol<void (*)(PfnLightTransformed)>("SetCbLightTransformed")(on ? &OnLightTransformed
                                                                      : nullptr);
    Symbol<void (*)(PfnLightProperties)>("SetCbLightProperties")(on ? &OnLightProperties
                                                                    : nullptr);
    Symbol<void (*)(PfnLightLiveUpdateRaw)>("SetCbLightLiveUpdateRaw")(
        on && raw ? &OnLightLiveUpdateRaw : nullptr);
    Symbol<void (*)(PfnLightUpdateFiles)>("SetCbLightLiveUpdateFile")(
        on ? &OnLightLiveUpdateFile : nullptr);
    Symbol<void (*)(PfnLightUpdateFiles)>("SetCbLightProductionRenderUpdate")(
        on ? &OnLightProductionRenderUpdate : nullptr);
    Symbol<void (*)(PfnNoArgs)>("SetCbLoadComplete")(on ? &OnLoadComplete : nullptr);
    Symbol<void (*)(PfnThumbnail)>("SetCbThumbnail")(on ? &OnThumbnail : nullptr);
    Symbol<void (*)(PfnLightPaintRequest)>("SetCbLightPaintRequest")(
        on ? &OnLightPaintRequest : nullptr);
}

// Takes what is left of the line after the arguments already read. Just one separating space is
// removed, so further leading spaces belong to the text: "waitfor 500 cb Light" leaves "cb Light"
// once the number has been read.
std::string Rest(std::istringstream& in)
{
    std::string rest;
    std::getline(in, rest);
    if (!rest.empty() && rest[0] == ' ')
        rest.erase(0, 1);
    return rest;
}

using Dll = eDllReturn (*)(eDllMsg, unsigned long long, unsigned long long);

unsigned long long PackFloats(float low, float high)
{
    uint32_t l = 0, h = 0;
    std::memcpy(&l, &low, 4);
    std::memcpy(&h, &high, 4);
    return (static_cast<unsigned long long>(h) << 32) | l;
}

// "fork MS": a worker forked without exec, as scripting hosts start theirs. The worker asks the
// library whether the studio runs, tells the host the answer and lives on for MS milliseconds;
// the host prints "fork -> PID child CODE". The worker prints nothing itself: another thread
// of the host may have held the output's lock at the fork.
void ForkWorker(std::istringstream& in)
{
    int ms = 0;
    in >> ms;
    int answer[2];
    // Close-on-exec keeps both ends of the pipe out of any program started by exec while the
    // worker lives.
    if (pipe2(answer, O_CLOEXEC) != 0) {
        Print("fork -> failed");
        return;
    }
    const pid_t child = fork();
    if (child == 0) {
        bool running = false;
        const std::string code =
            CodeName(Symbol<eDllReturn (*)(bool&)>("IsRunning")(running));
        if (write(answer[1], code.data(), code.size()) < 0)
            _exit(1);
        // Closed before the sleep, so the host's read ends now and not after MS milliseconds, even
        // if there was nothing to write.
        close(answer[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        // Leaves without running exit handlers or static destructors, which the worker holds only
        // as copies of the host's.
        _exit(0);
    }
    // The host must drop its own copy of the writing end. Otherwise a worker that died without
    // answering would leave the read below waiting forever, since a writer would still exist.
    close(answer[1]);
    char text[64] = {};
    // One byte stays free for the terminator. If the fork failed nothing is read, and the line
    // below says "failed". The host does not wait for the worker to end, so the next commands run
    // while it is still alive.
    const ssize_t got = child > 0 ? read(answer[0], text, sizeof text - 1) : -1;
    close(answer[0]);
    Print("fork -> " + (child > 0 ? std::to_string(child) + " child " +
                                        std::string(text, got > 0 ? size_t(got) : 0)
                                  : std::string("failed")));
}

// Runs one command; false ends the script.
bool Run(const std::string& line)
{
    // Arguments are read from this stream in order. Their variables get a default first, because
    // reading at the end of the line leaves them unchanged.
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    if (cmd.empty() || cmd[0] == '#')
        return true;
    using S = const std::string&;
    if (cmd == "quit")
        return false;
    if (cmd == "help") {
        Print("init VERSION HOST [PLUGIN] | exit | initialised | running | visible | show | hide"
              " | enable | disable | render | load TEXT | save | new OPTION [PATH] | settings TEXT"
              " | background PATH | position U V | select U V | nodepos | setrenderer HOST NAME"
              " | renderers | transform FLIP DEGREES | renderersettings HOST NAME | paintmode 0|1"
              " | paint OP U V | scene PATH TEMP | camera NAME | zup 0|1 | renderdlg | proxy N"
              " | framebuffer W H FORMAT [TEXT] | callbacks | callbacks-noraw | nocallbacks"
              " | sleep MS | echo TEXT | canvas TEXT | waitfor MS TEXT | count TEXT | load-saved"
              " | load-file PATH | lastfile | open PATH | fork MS"
              " | dll-init VERSION HOST | dll ID | dll-save | dll-position U V"
              " | dll-scene PATH TEMP | dll-settings TEXT | dll-setrenderer HOST NAME"
              " | dll-renderersettings TEXT"
              " | dll-renderdlg | dll-free-null | quit");
    } else if (cmd == "init") {
        unsigned version = 0;
        std::string host, plugin;
        in >> version >> host >> plugin;
        // The number of words picks the entry point: "init 15 host" calls Initialise, and a third
        // word after the command calls InitialiseEx.
        const eDllReturn code =
            plugin.empty()
                ? Symbol<eDllReturn (*)(unsigned, S)>("Initialise")(version, host)
                : Symbol<eDllReturn (*)(unsigned, S, S)>("InitialiseEx")(version, host, plugin);
        Result(cmd, code);
    } else if (cmd == "exit") {
        Result(cmd, Symbol<eDllReturn (*)()>("Exit")());
    } else if (cmd == "initialised") {
        Print(std::string("initialised -> ") +
              (Symbol<bool (*)()>("IsInitialised")() ? "true" : "false"));
    } else if (cmd == "running" || cmd == "visible") {
        bool flag = false;
        // The call has its own statement because it fills flag. Inside the argument list of
        // Result, flag might be read before the call, as C++ leaves that order open. Other
        // commands with output parameters are split the same way.
        const eDllReturn code = Symbol<eDllReturn (*)(bool&)>(
            cmd == "running" ? "IsRunning" : "IsVisible")(flag);
        Result(cmd, code, flag ? "true" : "false");
    } else if (cmd == "show" || cmd == "hide" || cmd == "enable" || cmd == "disable" ||
               cmd == "render") {
        const char* name = cmd == "show"     ? "ShowMainInterface"
                           : cmd == "hide"   ? "HideMainInterface"
                           : cmd == "enable" ? "EnableMainInterface"
                           : cmd == "disable" ? "DisableMainInterface"
                                              : "ForceRender";
        Result(cmd, Symbol<eDllReturn (*)()>(name)());
    } else if (cmd == "load" || cmd == "settings" || cmd == "background" || cmd == "camera") {
        const char* name = cmd == "load"         ? "LoadProject"
                           : cmd == "settings"   ? "SetSettings"
                           : cmd == "background" ? "UpdateBackgroundHdrImage"
                                                 : "SelectSceneFileCamera";
        Result(cmd, Symbol<eDllReturn (*)(S)>(name)(Rest(in)));
    } else if (cmd == "save" || cmd == "renderers" || cmd == "renderdlg") {
        std::string text;
        const char* name = cmd == "save"        ? "SaveProject"
                           : cmd == "renderers" ? "GetHostRenderers"
                                                : "ShowRenderDialog";
        const eDllReturn code = Symbol<eDllReturn (*)(std::string&)>(name)(text);
        // Kept whatever the return code is, so "load-saved" hands back exactly what the last
        // "save" left here, or an empty text before the first one.
        if (cmd == "save")
            gSavedProject = text;
        // The brackets make an empty text visible as "[]".
        Result(cmd, code, "[" + text + "]");
    } else if (cmd == "load-saved") {
        Result(cmd, Symbol<eDllReturn (*)(S)>("LoadProject")(gSavedProject));
    } else if (cmd == "load-file") {
        // Read in binary so that the bytes reach the library unchanged. A file that cannot be
        // opened gives an empty text, and LoadProject is still called with it.
        std::ifstream file(Rest(in), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        Result(cmd, Symbol<eDllReturn (*)(S)>("LoadProject")(text.str()));
    } else if (cmd == "new") {
        unsigned option = 0;
        std::string path;
        in >> option >> path;
        Result(cmd, Symbol<eDllReturn (*)(eNewProjectOptions, S)>("NewProject")(
                        static_cast<eNewProjectOptions>(option), path));
    } else if (cmd == "position" || cmd == "select") {
        float u = 0, v = 0;
        in >> u >> v;
        Result(cmd, Symbol<eDllReturn (*)(float, float)>(
                        cmd == "position" ? "PositionCurrentlySelectedNode"
                                          : "SelectNodeViaEnvMapUV")(u, v));
    } else if (cmd == "nodepos") {
        // Start values that show whether the library wrote anything: if it leaves both alone, the
        // line ends in "-1 -1".
        float u = -1, v = -1;
        const eDllReturn code =
            Symbol<eDllReturn (*)(float&, float&)>("GetCurrentNodePosition")(u, v);
        std::ostringstream text;
        text << u << " " << v;
        Result(cmd, code, text.str());
    } else if (cmd == "setrenderer") {
        std::string host, renderer;
        in >> host >> renderer;
        Result(cmd, Symbol<eDllReturn (*)(S, S)>("SetHostRenderer")(host, renderer));
    } else if (cmd == "transform") {
        int flip = 0;
        float degrees = 0;
        in >> flip >> degrees;
        Result(cmd, Symbol<eDllReturn (*)(bool, float)>("SetHostRendererTransform")(flip != 0,
                                                                                    degrees));
    } else if (cmd == "renderersettings") {
        std::string host, renderer;
        in >> host >> renderer;
        bool flip = false;
        float degrees = -1;
        const eDllReturn code = Symbol<eDllReturn (*)(S, S, bool&, float&)>(
            "GetHostRendererSettings")(host, renderer, flip, degrees);
        std::ostringstream text;
        text << (flip ? "true" : "false") << " " << degrees;
        Result(cmd, code, text.str());
    } else if (cmd == "paintmode" || cmd == "zup") {
        int on = 0;
        in >> on;
        Result(cmd, Symbol<eDllReturn (*)(bool)>(cmd == "zup" ? "SetSceneFileZUp"
                                                              : "ToggleLightPaintMode")(on != 0));
    } else if (cmd == "paint") {
        CZARIMLightPaint paint{};
        unsigned op = 0;
        in >> op >> paint.fU >> paint.fV;
        paint.op = static_cast<eZARIMLightPaintOperation>(op);
        // Six different numbers, so a component that ends up in the wrong place can be told from
        // the others.
        paint.Vector1 = {1, 2, 3};
        paint.Vector2 = {4, 5, 6};
        Result(cmd, Symbol<eDllReturn (*)(const CZARIMLightPaint&)>("LightPaint")(paint));
    } else if (cmd == "scene") {
        std::string path;
        int temporary = 0;
        in >> path >> temporary;
        Result(cmd, Symbol<eDllReturn (*)(S, bool)>("LoadScene")(path, temporary != 0));
    } else if (cmd == "proxy") {
        unsigned format = 0;
        in >> format;
        Result(cmd, Symbol<eDllReturn (*)(eProxyFormat)>("SetProxyFormat")(
                        static_cast<eProxyFormat>(format)));
    } else if (cmd == "framebuffer") {
        // Zeroed first, so a text shorter than the field is followed by zeros. A text that fills
        // the field has no terminator, and a longer one is cut by the min below.
        CZARIMFrameBuffer buffer{};
        in >> buffer.Width >> buffer.Height >> buffer.PixelFormat;
        // The text, "frame" by default, fills the field to its last byte when it is that long.
        std::string text = Rest(in);
        if (text.empty())
            text = "frame";
        std::memcpy(buffer.Text, text.data(), std::min(text.size(), sizeof buffer.Text));
        // Four floats per pixel, all 0.5: a 2 x 2 buffer has 16 of them. The vector ends with this
        // branch, so the pointer in the record is good only during the call.
        std::vector<float> pixels(static_cast<size_t>(buffer.Width) * buffer.Height * 4, 0.5f);
        buffer.pPixels = pixels.data();
        Result(cmd, Symbol<eDllReturn (*)(const CZARIMFrameBuffer&)>("FrameBufferAvailable")(
                        buffer));
    } else if (cmd == "callbacks" || cmd == "nocallbacks" || cmd == "callbacks-noraw") {
        RegisterCallbacks(cmd != "nocallbacks", cmd != "callbacks-noraw");
        Print(cmd + " -> done");
    } else if (cmd == "canvas") {
        // One line to the studio's canvas control pipe (LUMERIN_CANVAS_CONTROL).
        const char* pipe = std::getenv("LUMERIN_CANVAS_CONTROL");
        const std::string text = Rest(in) + "\n";
        // Opening a named pipe for writing blocks until someone has it open for reading. An unset
        // variable gives -1 and is reported as a failure below.
        const int fd = pipe ? open(pipe, O_WRONLY) : -1;
        const bool sent = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
        if (fd >= 0)
            close(fd);
        // Only a failure is printed, and a partial write counts as one. A successful "canvas"
        // leaves no line of its own to wait for.
        if (!sent)
            Print("canvas -> failed");
    } else if (cmd == "waitfor") {
        int ms = 0;
        in >> ms;
        const std::string text = Rest(in);
        // WaitFor finishes while the text is still being put together, so it has released the lock
        // by the time Print takes it.
        Print("waitfor " + text + (WaitFor(text, ms) ? " -> found" : " -> timeout"));
    } else if (cmd == "lastfile") {
        std::string file;
        bool onDisk = false;
        {
            // Both values are copied under one lock so that they belong to the same callback. The
            // block ends before Print, which takes the same lock.
            const std::lock_guard<std::mutex> lock(gOutputLock);
            file = gLastFile;
            onDisk = gLastFileOnDisk;
        }
        Print("lastfile " + file + (onDisk ? " was on disk" : " was missing"));
    } else if (cmd == "count") {
        const std::string text = Rest(in);
        const size_t count = Count(text);
        Print("count " + text + " -> " + std::to_string(count));
    } else if (cmd == "sleep") {
        int ms = 0;
        in >> ms;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    } else if (cmd == "echo") {
        Print(Rest(in));
    } else if (cmd == "open") {
        // A file of the host's own, open without close-on-exec as hosts often leave theirs.
        const std::string path = Rest(in);
        // The descriptor is printed and deliberately stays open, so workers forked later inherit
        // it. The result is -1 on failure, and the mode matters only when the file is created.
        Print("open -> " + std::to_string(open(path.c_str(), O_RDWR | O_CREAT, 0600)));
    } else if (cmd == "fork") {
        ForkWorker(in);
    } else if (cmd == "dll-init") {
        in >> gDllVersion >> gDllHost;
        // The version and host are stored before this call because the library may ask OnDll for
        // them while it runs. Words left out keep their earlier values, at first 15 and "hostsim".
        Result(cmd, Symbol<Dll>("ZARIM_DLLFunc")(ZARIM_MSG_INIT, gDllVersion,
                                                 reinterpret_cast<unsigned long long>(&OnDll)));
    } else if (cmd == "dll") {
        std::string id;
        in >> id;
        // Base 0 lets the prefix decide: "16" and "0x10" are the same message.
        Result(cmd, Symbol<Dll>("ZARIM_DLLFunc")(std::stoul(id, nullptr, 0), 0, 0));
    } else if (cmd == "dll-save") {
        char* buffer = nullptr;
        unsigned length = 0;
        const eDllReturn code = Symbol<Dll>("ZARIM_DLLFunc")(
            ZARIM_MSG_SAVE_PROJECT, reinterpret_cast<unsigned long long>(&buffer),
            reinterpret_cast<unsigned long long>(&length));
        // The text is copied and printed before the buffer is handed back in the next call, and it
        // must not be read after that. The length is printed beside it so the two can be compared.
        Result(cmd, code, "[" + std::string(buffer ? buffer : "") + "] " + std::to_string(length));
        Result("dll-free", Symbol<Dll>("ZARIM_DLLFunc")(
                               ZARIM_MSG_FREE_ZARIM_ALLOCATED_MEMORY,
                               reinterpret_cast<unsigned long long>(buffer), 0));
    } else if (cmd == "dll-free-null") {
        Result(cmd, Symbol<Dll>("ZARIM_DLLFunc")(ZARIM_MSG_FREE_ZARIM_ALLOCATED_MEMORY, 0, 0));
    } else if (cmd == "dll-position") {
        float u = 0, v = 0;
        in >> u >> v;
        Result(cmd, Symbol<Dll>("ZARIM_DLLFunc")(ZARIM_MSG_POSITION_NODE, PackFloats(u, v), 0));
    } else if (cmd == "dll-scene") {
        std::string path;
        unsigned temporary = 0;
        in >> path >> temporary;
        // The lower half is the path's length in bytes and the upper half the temporary flag: a
        // path of 10 bytes with flag 1 gives 0x10000000A.
        const unsigned long long b =
            (static_cast<unsigned long long>(temporary) << 32) | path.size();
        Result(cmd, Symbol<Dll>("ZARIM_DLLFunc")(ZARIM_MSG_LOAD_SCENE_FILE,
                                                 reinterpret_cast<unsigned long long>(path.c_str()),
                                                 b));
    } else if (cmd == "dll-settings") {
        // Kept in a named variable so the address stays valid through the call. The size passed
        // with it counts characters, not bytes.
        std::vector<uint32_t> wide = Characters(Rest(in));
        Result(cmd, Symbol<Dll>("ZARIM_DLLFunc")(ZARIM_MSG_SET_SETTINGS,
                                                 reinterpret_cast<unsigned long long>(wide.data()),
                                                 wide.size()));
    } else if (cmd == "dll-setrenderer") {
        std::string host, renderer;
        in >> host >> renderer;
        Result(cmd, Symbol<Dll>("ZARIM_DLLFunc")(ZARIM_MSG_SET_HOSTRENDERER,
                                                 reinterpret_cast<unsigned long long>(host.c_str()),
                                                 reinterpret_cast<unsigned long long>(
                                                     renderer.c_str())));
    } else if (cmd == "dll-renderersettings") {
        const std::string text = Rest(in);
        // Byte 0 is read as the flag and bytes 4 to 7 as a float; the bytes between are ignored.
        // Because the record starts zeroed, a call that writes nothing prints "0 0".
        unsigned char record[8] = {};
        const eDllReturn code = Symbol<Dll>("ZARIM_DLLFunc")(
            ZARIM_MSG_GET_HOSTRENDERER_SETTINGS, reinterpret_cast<unsigned long long>(text.c_str()),
            reinterpret_cast<unsigned long long>(record));
        float degrees = 0;
        std::memcpy(&degrees, record + 4, 4);
        std::ostringstream extra;
        extra << int(record[0]) << " " << degrees;
        Result(cmd, code, extra.str());
    } else if (cmd == "dll-renderdlg") {
        char buffer[260];
        // Filled with a visible letter, so that the end of the text can come only from a
        // terminator the library wrote. Without one, strnlen stops at 260 and the whole buffer is
        // printed.
        std::memset(buffer, 'x', sizeof buffer);
        const eDllReturn code = Symbol<Dll>("ZARIM_DLLFunc")(
            ZARIM_MSG_SHOW_RENDER_DIALOG, reinterpret_cast<unsigned long long>(buffer), 0);
        Result(cmd, code, "[" + std::string(buffer, strnlen(buffer, sizeof buffer)) + "]");
    } else {
        Print("unknown command " + cmd);
    }
    // An unknown command is reported and the script goes on; only "quit" returns false.
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: hostsim LIBRARY [SCRIPT]\n");
        return 1;
    }
    // RTLD_NOW resolves every function at load time, so an unresolved one fails here and not in
    // the middle of a script. RTLD_LOCAL keeps the library's names out of the lookups of libraries
    // loaded later; the host reaches them through dlsym.
    gLibrary = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!gLibrary) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    Print("loaded");
    std::ifstream script;
    if (argc > 2)
        script.open(argv[2]);
    // The cast gives both choices the same type, so the reference binds to the stream itself;
    // streams cannot be copied.
    std::istream& input = argc > 2 ? static_cast<std::istream&>(script) : std::cin;
    std::string line;
    while (std::getline(input, line) && Run(line)) {
    }
    // Addresses obtained through dlsym, including the one CodeName keeps, may be invalid from here
    // on. Print uses none of them, but Result does and must not be called below.
    dlclose(gLibrary);
    Print("unloaded");
    return 0;
}
