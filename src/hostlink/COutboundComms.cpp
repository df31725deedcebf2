#include "hostlink/COutboundComms.h"

#include "scene/project/IApiOutboundCommsCallbacks.h"
#include "core/CZarimSharedMemorySender.h"

#include <cstring>
#include <new>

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
                                                std::string& error)
{
    std::vector<char> payload;
    eDllReturn code = ZARIM_OK;
    if (!WritePayload(payload, code, error))
        return code;
    std::vector<unsigned char> frame;
    try {
        frame.assign(8 + payload.size(), 0);
    } catch (const std::bad_alloc&) {
        error = "Out of memory building " + m_strName;
        return ZARIM_OUTOFMEMORY;
    }
    unsigned char* body =
        WriteOutboundApiHeader(binary, frame.data(), static_cast<unsigned>(frame.size()));
    if (!body)
        return ZARIM_OUTOFMEMORY;
    if (!payload.empty())
        std::memcpy(body, payload.data(), payload.size());
    return SendStandardPayload(sender, reply, replySize, frame.data(),
                               static_cast<unsigned>(frame.size()), error);
}

eDllReturn COutboundComms::SendStandardPayload(CZarimSharedMemorySender* sender, char** reply,
                                               unsigned int& replySize, unsigned char* frame,
                                               unsigned int frameSize, std::string& error)
{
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
    if (extraSize != 0) {
        error = "Was not expecting any data back for " + m_strName + " notification.";
        return ZARIM_BAD_COMMS_REPLY;
    }
    return ZARIM_OK;
}
