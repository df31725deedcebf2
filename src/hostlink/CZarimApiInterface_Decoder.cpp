/*
 * Turns one framed request from the host into a signal or handshake call and packs the outcome
 * into the reply bytes. DecodeFrame checks the frame from the tag inwards, then wraps the payload
 * in a bounds-aware reader and switches on the message id. Most cases hand the receivers pointers
 * to local variables through the raise lambda, which first applies the initialisation and waiting
 * rules; whatever was written there becomes the reply. The handshake cases call the EmitInit
 * family directly and store host and version members on success. A reply is its total size, a
 * return code and, for some messages, extra bytes.
 */
#include "hostlink/CZarimApiInterface.h"

#include "core/CZarimFrame.h"
#include "kit/CHostRequestHold.h"
#include "kit/CPersonsWait.h"

#include <QDebug>

#include <cstring>
#include <new>
#include <optional>

namespace {

// The handshake accepts a reported length of at most 255 and reads at most 255 bytes of host text,
// one less than this.
constexpr uint32_t kMaxHostLength = 256;
constexpr uint32_t kHandshakeTextField = 288;
constexpr uint32_t kNameField = 32;
constexpr uint32_t kPathField = 260;

// The reply without extra bytes. The leading 8 is the size of the whole reply, counting itself and
// the code, as at the end of DecodeFrame.
std::vector<char> Standard(eDllReturn code)
{
    std::vector<char> reply;
    AppendU32(reply, 8);
    AppendU32(reply, code);
    return reply;
}

// A payload read front to back; every read is checked against its size first.
struct Payload
{
    const char* data;
    uint64_t size;

    uint32_t U32(uint64_t offset) const
    {
        // The result of ReadU32 is dropped here, so a caller that must tell a short payload from a
        // real zero has to check the size itself.
        uint32_t value = 0;
        CZarimFrame::ReadU32(data, size, offset, value);
        return value;
    }
    float F32(uint64_t offset) const
    {
        const uint32_t bits = U32(offset);
        float value = 0;
        // The bits are copied rather than the pointer cast, which keeps clear of the aliasing and
        // alignment rules.
        std::memcpy(&value, &bits, 4);
        return value;
    }
    // Text from offset up to its first NUL, at most maxBytes, never past the payload.
    std::string Text(uint64_t offset, uint64_t maxBytes) const
    {
        // This has to come before the subtraction below, which is unsigned and would wrap for an
        // offset past the end.
        if (offset >= size)
            return {};
        // With a size of 20, an offset of 8 and maxBytes of 255 the limit is 12. If those 12 bytes
        // hold no NUL, they are all text.
        const uint64_t limit = std::min<uint64_t>(size - offset, maxBytes);
        const char* begin = data + offset;
        const void* end = std::memchr(begin, 0, limit);
        return std::string(begin, end ? static_cast<const char*>(end) - begin : limit);
    }
    // The rest of the payload from offset as text into out; false when there is no memory for it.
    bool Rest(uint64_t offset, std::string& out) const
    {
        try {
            // Passing the whole size as the maximum leaves the end of the payload as the effective
            // bound, since Text takes the smaller of the two.
            out = Text(offset, size);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    enum class eCounted { Read, PastThePayload, NoMemory };
    // A string field: a u32 byte count, then that many bytes holding the text and its NUL. The
    // text is read up to its first NUL within the counted bytes; a payload too short for the
    // count holds an empty text.
    eCounted CountedText(std::string& out) const
    {
        uint32_t count = 0;
        if (!CZarimFrame::ReadU32(data, size, 0, count)) {
            out.clear();
            return eCounted::Read;
        }
        // The read above succeeded, so size is at least 4 and the subtraction cannot wrap. In a
        // payload of 10 bytes a count of 6 fits and 7 does not.
        if (count > size - 4)
            return eCounted::PastThePayload;
        try {
            out = Text(4, count);
        } catch (const std::bad_alloc&) {
            return eCounted::NoMemory;
        }
        return eCounted::Read;
    }
};

// Reads a counted name pair (0x304, 0x502); false when a count is 32 or more or a name lies
// past the payload.
bool NamePair(const Payload& p, std::string& host, std::string& renderer)
{
    // The layout is count, host, count, renderer, without padding. A host of 5 bytes puts the
    // second count at 9 and the renderer at 13, so a renderer of 4 bytes needs a payload of 17.
    // The counts are held in 64 bits so that these sums cannot wrap.
    const uint64_t hostLength = p.U32(0);
    // The test covers the second count as well, so the read that follows lies inside the payload.
    // Both strings are left untouched when the function returns false.
    if (hostLength >= kNameField || 4 + hostLength + 4 > p.size)
        return false;
    const uint64_t rendererLength = p.U32(4 + hostLength);
    const uint64_t rendererStart = 8 + hostLength;
    if (rendererLength >= kNameField || rendererStart + rendererLength > p.size)
        return false;
    host.assign(p.data + 4, hostLength);
    renderer.assign(p.data + rendererStart, rendererLength);
    // A count may include the terminating NUL, which must not stay in the name. Without a NUL find
    // gives npos and substr keeps the whole string.
    host = host.substr(0, host.find('\0'));
    renderer = renderer.substr(0, renderer.find('\0'));
    return true;
}

// Requests that only read or show, answered as usual during a person's wait. Every other request
// would change the project, its lights, the renderer or what an open dialog works on; a hide
// would take away the windows the person is answering.
bool OnlyReadsOrShows(eDllMsg id)
{
    switch (id) {
    case ZARIM_MSG_INIT:
    case ZARIM_MSG_INIT_EX:
    case ZARIM_MSG_INIT_EX2:
    case ZARIM_MSG_PING:
    case ZARIM_MSG_EXIT:
    case ZARIM_MSG_ISRUNNING:
    case ZARIM_MSG_IS_VISIBLE:
    case ZARIM_MSG_SHOW:
    case ZARIM_MSG_SAVE_PROJECT:
    case ZARIM_MSG_GET_HOSTRENDERERS:
    case ZARIM_MSG_GET_HOSTRENDERER_SETTINGS:
    case ZARIM_MSG_GET_CURRENT_NODE_POSITION:
    case ZARIM_MSG_TOGGLE_LIGHTPAINT:
    case ZARIM_MSG_FRAMEBUFFER_AVAILABLE:
        return true;
    // A message id not listed above counts as a change, so a new read-only request is refused
    // during a wait until it is added here.
    default:
        return false;
    }
}

} // namespace

// Returns a reply on every path, including refusals. The checks run in the order tag, version, id,
// length, known message, least payload, and the first that fails ends the call with an 8-byte
// reply. The members for binary mode, host, versions and exit are updated along the way.
std::vector<char> CZarimApiInterface::DecodeFrame(const char* frame, uint64_t size)
{
    qDebug().noquote() << "[>A--]--Incoming Connection--";
    // The destructor writes the closing log line on whichever return is taken.
    struct Done
    {
        ~Done() { qDebug().noquote() << "[>A--]--Connection Complete--"; }
    } done;
    // The text goes to the listeners on this side, while the host gets just the code.
    const auto error = [&](const std::string& text, eDllReturn code) {
        EmitListeningError(text);
        return Standard(code);
    };
    // Both tag comparisons below read kTagSize bytes, so shorter frames must be turned away first.
    if (!frame || size < CZarimFrame::kTagSize)
        return error("Failed to read data from host for comms ID. Expected [9] bytes.",
                     ZARIM_COMMS_ERROR);
    if (std::memcmp(frame, "ZARIM_STR", CZarimFrame::kTagSize) == 0) {
        // Text frames are not decoded; the answer keeps the sender from waiting.
        m_bBinaryMode = false;
        return Standard(ZARIM_UNSUPPORTED_VERSION);
    }
    if (std::memcmp(frame, CZarimFrame::kTag, CZarimFrame::kTagSize) != 0)
        return error("Invalid header received from host [" +
                         std::string(frame, CZarimFrame::kTagSize) + "]",
                     ZARIM_COMMS_ERROR);
    m_bBinaryMode = true;
    uint32_t versionBits = 0;
    if (!CZarimFrame::ReadU32(frame, size, CZarimFrame::kVersionOffset, versionBits))
        return error("Failed to read data from host for API Version. Expected [4] bytes.",
                     ZARIM_COMMS_ERROR);
    const int32_t version = static_cast<int32_t>(versionBits);
    eDllMsg id = 0;
    // The id is read before the version is judged because an exit request is honoured from a host
    // of whatever version.
    if (!CZarimFrame::ReadU32(frame, size, CZarimFrame::kIdOffset, id))
        return error("Failed to read data from host for Message ID. Expected [4] bytes.",
                     ZARIM_COMMS_ERROR);
    if ((version < kMinHostApiVersion || version > kMaxHostApiVersion) && id != ZARIM_MSG_EXIT)
        return error(std::string("This connection ") +
                         (version < kMinHostApiVersion ? "is too old to run " : "is too new to run ") +
                         "this version of Lumerin.\n\nPlease visit the support page for the "
                         "plug-ins that work with this version.",
                     ZARIM_UNSUPPORTED_VERSION);
    uint32_t lengthBits = 0;
    if (!CZarimFrame::ReadU32(frame, size, CZarimFrame::kLengthOffset, lengthBits))
        return error("Failed to read data from host for payload for Message ID [" +
                         std::to_string(id) + "].",
                     ZARIM_COMMS_ERROR);
    // The length may be smaller than what follows the header: the payload then ends at the stated
    // length and later bytes are ignored.
    const int32_t length = static_cast<int32_t>(lengthBits);
    const uint64_t header = CZarimFrame::kHeaderSize;
    // A negative length is refused before anything is allocated.
    if (length < 0 || static_cast<uint64_t>(length) > size - header)
        return error("Failed to read payload from host for Message [" + std::to_string(id) + "].",
                     ZARIM_COMMS_ERROR);
    // The payload is read where it lies in the frame: a text or pixels are its only copy.
    const Payload p{frame + header, static_cast<uint64_t>(length)};
    const auto outOfMemory = [&]() {
        return error("Could not allocate [" + std::to_string(length) + "] to read in payload.",
                     ZARIM_OUTOFMEMORY);
    };

    const CZarimFrame::MessageInfo* info =
        CZarimFrame::Find(id, CZarimFrame::eDirection::Request);
    if (!info || !info->logTag) {
        qDebug().noquote() << "<unknown>";
        return error("Unhandled API message received[" + std::to_string(id) + "]", ZARIM_FAILED);
    }
    qDebug().noquote() << info->logTag;
    // The cases that read fixed fields or copy a whole record do not repeat this check, so
    // leastPayload in the message table has to cover the bytes they read.
    if (p.size < info->leastPayload)
        return error(CZarimFrame::PayloadSizeText(*info, p.size), ZARIM_COMMS_ERROR);

    // Of these messages only the exit passes through raise; being listed lets it reach its
    // receivers on a link that was never initialised.
    const bool handshake = id == ZARIM_MSG_INIT || id == ZARIM_MSG_INIT_EX ||
                           id == ZARIM_MSG_INIT_EX2 || id == ZARIM_MSG_EXIT ||
                           id == ZARIM_MSG_PING;
    // While a person waits (a dialog, a menu, the production render), or work holds past its
    // deadline, the host gets its answer at once: what would change is refused.
    const bool changesRefused = CPersonsWait::IsOpen() || CHostRequestHold::IsHeld();
    // Receivers overwrite this through the pointer they are given. If none does, the host is told
    // of an internal error rather than a success.
    eDllReturn code = ZARIM_CRITICAL_INTERNAL_ERR;
    // These locals are the out arguments of the signals, so a receiver must have finished with
    // them when emit returns. Their zero and empty defaults are what the host gets in the extra
    // bytes when a request is refused.
    bool flag = false;
    float first = 0, second = 0;
    std::string text, other;
    // Raises a request's signal once the link is initialised; before, ZARIM_NOT_INTIALISED.
    const auto raise = [&](auto&& emitSignal) {
        // Tested before the wait, so an uninitialised host hears that it is uninitialised even
        // while a dialog is open.
        if (!handshake && !IsInitialised()) {
            code = ZARIM_NOT_INTIALISED;
            return;
        }
        if (changesRefused && !OnlyReadsOrShows(id)) {
            qDebug().noquote() << std::string(info->name).c_str()
                               << "not now: the program waits for the user";
            code = ZARIM_CANNOT_DO_FUNCTION_NOW;
            return;
        }
        code = ZARIM_CRITICAL_INTERNAL_ERR;
        emitSignal();
    };
    // Bytes that follow the size and code. The cases that use it fill it after raise, whether or
    // not the signal was sent.
    std::vector<char> extra;
    // Reads a string field into text; the reply when that fails.
    const auto countedText = [&]() -> std::optional<std::vector<char>> {
        switch (p.CountedText(text)) {
        case Payload::eCounted::Read: return std::nullopt;
        case Payload::eCounted::NoMemory: return outOfMemory();
        case Payload::eCounted::PastThePayload: break;
        }
        // The count can be read again here because this outcome arises only after it was read
        // successfully.
        return error(std::string(info->name) + " text of [" + std::to_string(p.U32(0)) +
                         "] bytes does not fit its payload of [" + std::to_string(p.size) +
                         "] bytes",
                     ZARIM_COMMS_ERROR);
    };
    // The NUL is sent too, so an empty text still adds one byte and gives a reply of 9 bytes.
    const auto textExtra = [&]() {
        extra.assign(text.begin(), text.end());
        extra.push_back(0);
    };

    switch (id) {
    case ZARIM_MSG_INIT: {
        // The payload holds the version at 0, the text length at 4 and the text at 8. The length
        // is only held against the limit; where the text ends is decided by its NUL, the 255-byte
        // maximum or the end of the payload.
        const uint32_t hostLength = p.U32(4);
        if (hostLength >= kMaxHostLength)
            return error("Reported host string in ZARIM_MSG_INIT exceeds MAX_HOST_LENGTH.",
                         ZARIM_COMMS_ERROR);
        const std::string host = p.Text(8, kMaxHostLength - 1);
        // Called directly instead of through raise, because this is the request that comes before
        // initialisation.
        code = EmitInit(p.U32(0), host);
        // A refused handshake leaves the host and version stored here as they were.
        if (code == ZARIM_OK) {
            m_strHost = host;
            m_nHostApiVersion = static_cast<int>(p.U32(0));
        }
        break;
    }
    case ZARIM_MSG_INIT_EX:
    case ZARIM_MSG_INIT_EX2: {
        // The EX2 form has one more u32, the connection library's version, at offset 8, which
        // moves the text to 12. The EX form has no such field, so the host version stands in for
        // it.
        const bool ex2 = id == ZARIM_MSG_INIT_EX2;
        const uint32_t hostApiVersion = p.U32(0);
        const uint32_t textLength = p.U32(4);
        const uint32_t dllApiVersion = ex2 ? p.U32(8) : hostApiVersion;
        const std::string name = ex2 ? "ZARIM_MSG_INIT_EX2" : "ZARIM_MSG_INIT_EX";
        if (textLength > kHandshakeTextField - 1)
            return error("Reported host string in " + name +
                             " exceeds MAX_HOST_LENGTH+MAX_PLUGIN_VERSION_LEN.",
                         ZARIM_COMMS_ERROR);
        const std::string packed = p.Text(ex2 ? 12 : 8, kHandshakeTextField - 1);
        // Exactly one '!' must part host from plug-in version. "Abc!2.1" gives "Abc" and "2.1",
        // while "Abc" and "A!b!c" are refused. Either side may be empty.
        const size_t bang = packed.find('!');
        if (bang == std::string::npos || packed.find('!', bang + 1) != std::string::npos)
            return error("Reported host string in " + name + " is not correctly packed term.",
                         ZARIM_COMMS_ERROR);
        const std::string host = packed.substr(0, bang), plugin = packed.substr(bang + 1);
        // The handshake's own choice of host and renderer changes the project: during a
        // person's wait it is left to the host's SetHostAndRenderer.
        const bool choosesRenderer = hostApiVersion == 8 && host.rfind("VRed", 0) == 0;
        if (choosesRenderer && changesRefused)
            qDebug().noquote() << name.c_str()
                               << "host and renderer not set: the program waits for the user";
        // During a wait a version 8 host takes the plain EmitInitEx path, so its handshake is
        // still carried out instead of being refused.
        code = hostApiVersion == 8 && !changesRefused
                   ? EmitInitExV4(hostApiVersion, dllApiVersion, host, plugin)
                   : EmitInitEx(hostApiVersion, dllApiVersion, host, plugin);
        if (code == ZARIM_OK) {
            m_strHost = host;
            m_nHostApiVersion = static_cast<int>(hostApiVersion);
            m_strPluginVersion = plugin;
            m_nDllApiVersion = static_cast<int>(dllApiVersion);
        }
        break;
    }
    case ZARIM_MSG_SET_SETTINGS:
        if (auto refused = countedText())
            return *refused;
        raise([&] { emit signalZARIM_MSG_SET_SETTINGS(&code, &text); });
        break;
    case ZARIM_MSG_ISRUNNING:
        raise([&] { emit signalZARIM_MSG_ISRUNNING(&code, &flag); });
        // Added even when raise refused the request, so the reply is 12 bytes either way, with the
        // flag at 0.
        AppendU32(extra, flag ? 1 : 0);
        break;
    case ZARIM_MSG_IS_VISIBLE:
        raise([&] { emit signalZARIM_MSG_ISVISIBLE(&code, &flag); });
        AppendU32(extra, flag ? 1 : 0);
        break;
    case ZARIM_MSG_SHOW: raise([&] { emit signalZARIM_MSG_SHOW(&code); }); break;
    case ZARIM_MSG_HIDE: raise([&] { emit signalZARIM_MSG_HIDE(&code); }); break;
    case ZARIM_MSG_ENABLE: raise([&] { emit signalZARIM_MSG_ENABLE(&code); }); break;
    case ZARIM_MSG_DISABLE: raise([&] { emit signalZARIM_MSG_DISABLE(&code); }); break;
    case ZARIM_MSG_FORCE_RENDER: raise([&] { emit signalZARIM_MSG_FORCE_RENDER(&code); }); break;
    case ZARIM_MSG_EXIT:
        // The host's exit does not wait for the user: the open dialogs end as cancelled.
        if (changesRefused)
            CPersonsWait::CloseAll();
        // The outbound thread is told to exit and the queue is purged before the receivers hear of
        // the exit.
        m_outboundThread.SetExit();
        PurgeMessageQueue();
        // Exit counts as a handshake message and is listed in OnlyReadsOrShows, so neither test in
        // raise stops it.
        raise([&] { emit signalZARIM_MSG_EXIT(&code); });
        // Set whatever code the receivers gave.
        m_bExitRequested = true;
        break;
    case ZARIM_MSG_LOAD_PROJECT:
        if (auto refused = countedText())
            return *refused;
        raise([&] { emit signalZARIM_MSG_LOAD_PROJECT(&code, &text); });
        break;
    case ZARIM_MSG_UPDATE_BACKGROUND:
        if (auto refused = countedText())
            return *refused;
        raise([&] { emit signalZARIM_MSG_UPDATE_BACKGROUND(&code, &text); });
        break;
    case ZARIM_MSG_SELECT_SCENE_FILE_CAMERA:
        if (auto refused = countedText())
            return *refused;
        raise([&] { emit signalZARIM_MSG_SELECT_SCENE_FILE_CAMERA(&code, &text); });
        break;
    case ZARIM_MSG_SAVE_PROJECT:
        // Here text is an output: it goes in empty and the receiver's answer is sent back by
        // textExtra.
        raise([&] { emit signalZARIM_MSG_SAVE_PROJECT(&code, &text); });
        textExtra();
        break;
    case ZARIM_MSG_GET_HOSTRENDERERS:
        raise([&] { emit signalZARIM_MSG_GET_HOSTRENDERERS(&code, &text); });
        textExtra();
        break;
    case ZARIM_MSG_SHOW_RENDER_DIALOG:
        raise([&] { emit signalZARIM_MSG_SHOW_RENDER_DIALOG(&code, &text); });
        textExtra();
        break;
    case ZARIM_MSG_POSITION_NODE:
        raise([&] { emit signalZARIM_MSG_POSITION_LIGHT(&code, p.F32(0), p.F32(4)); });
        break;
    case ZARIM_MSG_SELECT_NODE:
        raise([&] { emit signalZARIM_MSG_SELECT_LIGHT(&code, p.F32(0), p.F32(4)); });
        break;
    case ZARIM_MSG_SET_HOSTRENDERER:
        // The names are checked before raise, so malformed ones give ZARIM_PARAM_ERROR even on an
        // uninitialised link.
        if (!NamePair(p, text, other))
            code = ZARIM_PARAM_ERROR;
        else
            raise([&] { emit signalZARIM_MSG_SET_HOSTANDRENDERER(&code, &text, &other); });
        break;
    case ZARIM_MSG_GET_HOSTRENDERER_SETTINGS:
        if (!NamePair(p, text, other))
            code = ZARIM_PARAM_ERROR;
        else
            raise([&] {
                emit signalZARIM_MSG_GET_HOSTRENDERER_SETTINGS(&code, &text, &other, &flag,
                                                               &first);
            });
        AppendU32(extra, flag ? 1 : 0);
        // The flag takes the first 4 bytes and the resize makes room for the float after it, which
        // gives a reply of 16 bytes.
        extra.resize(8);
        std::memcpy(extra.data() + 4, &first, 4);
        break;
    case ZARIM_MSG_SET_HOSTRENDERER_TRANSFORM:
        raise([&] {
            // Only the value 1 counts as true here, whereas the light paint and Z-up requests take
            // every non-zero value as true.
            emit signalZARIM_MSG_SET_HOSTRENDERER_TRANSFORM(&code, p.U32(0) == 1, p.F32(4));
        });
        break;
    case ZARIM_MSG_TOGGLE_LIGHTPAINT:
        raise([&] { emit signalZARIM_MSG_TOGGLE_LIGHTPAINT(&code, p.U32(0) != 0); });
        break;
    case ZARIM_MSG_SET_SCENE_FILE_ZUP:
        raise([&] { emit signalZARIM_MSG_SET_SCENE_FILE_ZUP(&code, p.U32(0) != 0); });
        break;
    case ZARIM_MSG_SET_PROXY_FORMAT:
        raise([&] {
            emit signalZARIM_MSG_SET_PROXY_FORMAT(&code, static_cast<eProxyFormat>(p.U32(0)));
        });
        break;
    case ZARIM_MSG_LOAD_SCENE_FILE:
        // The first word only tells whether a text follows at offset 8; it is not used as a
        // length. When it is 0 the signal carries an empty text.
        if (p.U32(0) != 0 && !p.Rest(8, text))
            return outOfMemory();
        raise([&] { emit signalZARIM_MSG_LOAD_SCENE_FILE(&code, &text, p.U32(4) != 0); });
        break;
    case ZARIM_MSG_GET_CURRENT_NODE_POSITION:
        raise([&] { emit signalZARIM_MSG_GET_CURRENT_NODE_POSITION(&code, &first, &second); });
        // The vector must have its 8 bytes before the two floats are copied in. A refused request
        // reports 0 and 0.
        extra.resize(8);
        std::memcpy(extra.data(), &first, 4);
        std::memcpy(extra.data() + 4, &second, 4);
        break;
    case ZARIM_MSG_NEW_PROJECT: {
        // Held in 64 bits so that 8 + n cannot wrap. The longest name is 259 bytes and needs a
        // payload of at least 267.
        const uint64_t n = p.U32(4);
        if (n >= kPathField || 8 + n > p.size) {
            code = ZARIM_PARAM_ERROR;
            break;
        }
        text.assign(p.data + 8, n);
        text = text.substr(0, text.find('\0'));
        raise([&] {
            emit signalZARIM_MSG_NEW_PROJECT(&code, static_cast<eNewProjectOptions>(p.U32(0)),
                                             &text);
        });
        break;
    }
    case ZARIM_MSG_LIGHTPAINT: {
        CZARIMLightPaint paint;
        // Copying into a local gives the receivers a properly aligned record, which a position
        // inside the frame would not ensure.
        std::memcpy(&paint, p.data, sizeof paint);
        raise([&] { emit signalZARIM_MSG_LIGHTPAINT(&code, &paint); });
        break;
    }
    case ZARIM_MSG_FRAMEBUFFER_AVAILABLE: {
        CZARIMFrameBuffer buffer;
        std::memcpy(&buffer, p.data, sizeof buffer);
        // The text field comes straight from the frame and may lack its NUL, so it is terminated
        // before the record is used further.
        ZarimTerminateText(buffer.Text);
        uint64_t bytes = 0;
        // The byte count worked out from the record must fit in what follows it in the payload, or
        // the copy below would read past the end.
        if (!ZarimFrameBufferPixelBytes(buffer, bytes) || bytes > p.size - sizeof buffer)
            return error("ZARIM_MSG_FRAMEBUFFER_AVAILABLE invalid data.", ZARIM_COMMS_ERROR);
        // Owns the pixels until this case ends, so a receiver that needs them longer has to take
        // its own copy.
        std::unique_ptr<char[]> pixels;
        if (bytes > 0) {
            // The nothrow form turns a failed allocation into an error reply instead of an
            // exception leaving DecodeFrame.
            pixels.reset(new (std::nothrow) char[bytes]);
            if (!pixels)
                return error("ZARIM_MSG_FRAMEBUFFER_AVAILABLE error creating and unpacking data.",
                             ZARIM_COMMS_ERROR);
            std::memcpy(pixels.get(), p.data + sizeof buffer, bytes);
        }
        // Replaces the pointer value that arrived in the frame, which means nothing in this
        // process. It is null when there are no pixel bytes.
        buffer.pPixels = pixels.get();
        raise([&] { emit signalZARIM_MSG_FRAMEBUFFER_AVAILABLE(&code, &buffer); });
        break;
    }
    case ZARIM_MSG_PING:
        // Answered without raise, so a ping succeeds before initialisation and during a wait.
        code = ZARIM_OK;
        break;
    // A request that the message table knows but no case handles is answered with the initial
    // ZARIM_CRITICAL_INTERNAL_ERR.
    default:
        break;
    }
    std::vector<char> reply;
    // The size covers the whole reply: a text of "abc" makes 4 extra bytes and a total of 12.
    AppendU32(reply, static_cast<uint32_t>(8 + extra.size()));
    AppendU32(reply, code);
    reply.insert(reply.end(), extra.begin(), extra.end());
    return reply;
}
