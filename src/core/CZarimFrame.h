#pragma once

#include "core/ZarimDllTypes.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

// The host link's messages in one place: the request frame the library wraps every request in
// and the program's decoder reads, and one table of every message with its name, log tag and
// least payload, read by the name function, the decoder and the library's notification
// dispatcher.
//
//   offset 0   9 bytes  tag "ZARIM_BIN"
//   offset 9   i32      host API version
//   offset 13  u32      message id
//   offset 17  i32      payload length n
//   offset 21  n bytes  payload
class CZarimFrame
{
public:
    static constexpr char kTag[] = "ZARIM_BIN";
    static constexpr uint32_t kTagSize = 9;
    static constexpr uint32_t kVersionOffset = 9;
    static constexpr uint32_t kIdOffset = 13;
    static constexpr uint32_t kLengthOffset = 17;
    static constexpr uint32_t kHeaderSize = 21;

    enum class eDirection : uint8_t
    {
        Request,      // library to program, inside a request frame
        Notification, // program to library: u32 sender version, u32 id, payload
    };

    // How the decoder words a request whose payload is too short; each is one text the
    // program has always written, with K the size it names and N the size received.
    enum class eSizeText : uint8_t
    {
        None,             // any payload will do
        Exact,            // "payload size incorrect. Expected K bytes, received [N] bytes"
        AtLeast,          // "... Expected at least K bytes, received [N] bytes"
        TooSmall,         // "payload too small. Expected at least [K] bytes, received [N] bytes"
        AtLeastJoined,    // "... Expected at leastK bytes, received [N] bytes"
        ReceivedJoined,   // "... Expected at least K bytes, received[N] bytes"
        ExactJoined,      // "... Expected Kbytes, received[N] bytes"
        AtLeastAllJoined, // "... Expected at least Kbytes, received[N] bytes"
    };

    struct MessageInfo
    {
        eDllMsg id;
        eDirection direction;
        const char* name;
        // Named by GetDllMessage (the requests 0x100 to 0x507 only).
        bool listed;
        // The log line of the message as it is handled; null when the program's decoder
        // does not take the request.
        const char* logTag;
        // A shorter payload is refused.
        uint32_t leastPayload;
        eSizeText sizeText;
        // The size the refusal names (the payload's first fields for some requests).
        uint32_t namedSize;
    };

    // The message of this id travelling this way; null when there is none.
    static const MessageInfo* Find(eDllMsg id, eDirection direction);
    // The decoder's refusal of a payload of received bytes, as info words it.
    static std::string PayloadSizeText(const MessageInfo& info, uint64_t received);

    // Writes the header into the first kHeaderSize bytes of frame.
    static void WriteHeader(char* frame, int32_t version, eDllMsg id, int32_t length);
    // The u32 at offset of bytes; false when it does not lie wholly within size.
    static bool ReadU32(const char* bytes, uint64_t size, uint64_t offset, uint32_t& value);
};

// Appends value in the link's byte order.
void AppendU32(std::vector<char>& bytes, uint32_t value);
// Appends the bits of value as a u32.
void AppendFloat(std::vector<char>& bytes, float value);

// Appends one of the link's fixed-layout records as it lies in memory.
template <typename Record>
void AppendRecord(std::vector<char>& bytes, const Record& record)
{
    static_assert(std::is_trivially_copyable<Record>::value, "a record of the link");
    const char* data = reinterpret_cast<const char*>(&record);
    bytes.insert(bytes.end(), data, data + sizeof record);
}
