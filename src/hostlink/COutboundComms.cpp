/*
 * Carries a notification from payload to answer. WritePayloadToSocket reserves the header's bytes,
 * lets the message class append its payload behind them, fills in the header and passes the same
 * buffer to SendStandardPayload, so nothing is copied in between. ProcessResponse runs later, on
 * the answer.
 */
#include "hostlink/COutboundComms.h"

#include "scene/project/IApiOutboundCommsCallbacks.h"
#include "core/CZarimSharedMemorySender.h"

#include <cstring>

bool COutboundComms::MatchForRemoval(const COutboundComms& other) const
{
    return other.m_nMessageId == m_nMessageId;
}

unsigned char* COutboundComms::WriteOutboundApiHeader(bool, unsigned char* buffer,
                                                      unsigned int bufferSize) const
{
    if (!buffer || bufferSize < 8)
        return nullptr;
    const uint32_t version = m_rCallbacks.GetDLLApiVersion();
    std::memcpy(buffer, &version, 4);
    std::memcpy(buffer + 4, &m_nMessageId, 4);
    return buffer + 8;
}

eDllReturn COutboundComms::WritePayloadToSocket(bool binary, CZarimSharedMemorySender* sender,
                                                char** reply, unsigned int& replySize,
                                                std::string& error, std::vector<char>& frame)
{
    eDllReturn code = ZARIM_OK;
    // Drops the previous message's bytes but keeps the vector's capacity; the 8 zero bytes hold
    // the header's place, so the payload starts at offset 8.
    frame.assign(8, 0);
    if (!WritePayload(frame, code, error))
        return code;
    // Taken only after WritePayload, because appending may move the vector's storage and leave an
    // earlier pointer dangling.
    unsigned char* head = reinterpret_cast<unsigned char*>(frame.data());
    if (!WriteOutboundApiHeader(binary, head, static_cast<unsigned>(frame.size())))
        return ZARIM_OUTOFMEMORY;
    return SendStandardPayload(sender, reply, replySize, head,
                               static_cast<unsigned>(frame.size()), error);
}

eDllReturn COutboundComms::SendStandardPayload(CZarimSharedMemorySender* sender, char** reply,
                                               unsigned int& replySize, unsigned char* frame,
                                               unsigned int frameSize, std::string& error)
{
    // Without a sender the call is skipped, so reply and replySize keep the caller's values.
    if (!sender ||
        !sender->SendData(reinterpret_cast<char*>(frame), frameSize, reply, replySize)) {
        error = "Failed to send [" + m_strName + "]";
        return ZARIM_BAD_COMMS_REPLY;
    }
    return ZARIM_OK;
}

eDllReturn COutboundComms::ProcessResponse(bool, eDllReturn, const unsigned char*,
                                           unsigned int extraSize, std::string& error,
                                           IGlobalDataController&)
{
    // The sending thread has already taken off the 4 bytes of the code: an answer length of 4
    // arrives as 0 and passes, 12 arrives as 8 and is refused.
    if (extraSize != 0) {
        error = "Was not expecting any data back for " + m_strName + " notification.";
        return ZARIM_BAD_COMMS_REPLY;
    }
    return ZARIM_OK;
}
