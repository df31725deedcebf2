#include "hostlink/CZarimApiInterface.h"

#include "hostlink/IApiOutboundCommsCallbacks.h"
#include "core/CZarimChannelNames.h"
#include "core/CZarimSharedMemoryReceiver.h"
#include "core/CZarimSharedMemorySender.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaType>

#include <cstring>

namespace {

template <typename End>
std::unique_ptr<End> MakeEnd(const CZarimChannelNames& names, ILoggingRedirector* log,
                             bool verbose)
{
    return std::make_unique<End>(names.m_pszSharedMemory, names.m_pszSafetyMutex,
                                 names.m_pszControlMutex, names.m_pszRunningMutex,
                                 names.m_pszOtherRunningMutex, log, verbose);
}

} // namespace

CZarimApiInterface::CZarimApiInterface(QObject* parent, IApiOutboundCommsCallbacks& callbacks)
    : QObject(parent), m_rCallbacks(callbacks)
{
}

CZarimApiInterface::~CZarimApiInterface()
{
    // The poller may be waiting to hand over a frame: that hand-over is given up (the frame is
    // released unanswered) so that neither thread waits for the other.
    m_bShuttingDown = true;
    if (m_pollingThread.isRunning()) {
        m_pollingThread.Stop();
        if (m_pReceiver)
            m_pReceiver->FlagExit();
        while (!m_pollingThread.wait(10))
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
    m_pSender.reset();
    m_pReceiver.reset();
}

bool CZarimApiInterface::Startup()
{
    m_pSender = MakeEnd<CZarimSharedMemorySender>(g_zarimNotificationSenderNames, this, false);
    m_pReceiver = MakeEnd<CZarimSharedMemoryReceiver>(g_zarimRequestReceiverNames, this, false);
    if (!m_rCallbacks.IsInLiveMode())
        return true;
    if (!m_pSender->Initialise() || !m_pReceiver->Initialise())
        return false;
    qRegisterMetaType<char*>("char*");
    const bool connected =
        connect(&m_pollingThread, &CSharedMemoryManagerThread::DataReceived, this,
                &CZarimApiInterface::DataReceived, Qt::BlockingQueuedConnection);
    m_pollingThread.SetupObject(this, m_pReceiver.get());
    m_pollingThread.start(QThread::InheritPriority);
    return static_cast<bool>(connected);
}

void CZarimApiInterface::OutputToLog(const char* text) const
{
    if (text)
        qDebug().noquote() << text;
}

void CZarimApiInterface::OutputToLogVerbose(const char* text) const
{
    if (text)
        qWarning().noquote() << text;
}

bool CZarimApiInterface::GetHostString(std::string& host) const
{
    if (m_nHostApiVersion == -1)
        return false;
    host = m_strHost;
    return true;
}

bool CZarimApiInterface::GetPluginVersion(std::string& version) const
{
    if (m_nHostApiVersion == -1)
        return false;
    version = m_strPluginVersion;
    return true;
}

bool CZarimApiInterface::GetHostVersion(unsigned& version) const
{
    if (m_nHostApiVersion == -1)
        return false;
    version = static_cast<unsigned>(m_nHostApiVersion);
    return true;
}

bool CZarimApiInterface::GetDLLVersion(unsigned& version) const
{
    if (m_nDllApiVersion == -1)
        return false;
    version = static_cast<unsigned>(m_nDllApiVersion);
    return true;
}

eDllReturn CZarimApiInterface::slotZARIM_Pingback()
{
    qDebug().noquote() << "[AD]slotZARIM_Pingback";
    if (!m_bBinaryMode)
        return ZARIM_OK;
    return m_pSender && m_pSender->CheckRunning() ? ZARIM_OK : ZARIM_COMMS_ERROR;
}

eDllReturn CZarimApiInterface::EmitInit(unsigned int version, std::string host)
{
    eDllReturn code = ZARIM_CRITICAL_INTERNAL_ERR;
    emit signalZARIM_MSG_INIT(&code, version, host);
    if (code == ZARIM_OK)
        m_bInitialised = true;
    return code;
}

eDllReturn CZarimApiInterface::EmitInitEx(unsigned int hostApiVersion,
                                          unsigned int dllApiVersion, std::string host,
                                          std::string plugin)
{
    eDllReturn code = ZARIM_CRITICAL_INTERNAL_ERR;
    emit signalZARIM_MSG_INIT_EX(&code, hostApiVersion, dllApiVersion, host, plugin);
    if (code == ZARIM_OK)
        m_bInitialised = true;
    return code;
}

eDllReturn CZarimApiInterface::EmitInitExV4(unsigned int hostApiVersion,
                                            unsigned int dllApiVersion, std::string host,
                                            std::string plugin)
{
    eDllReturn code = EmitInitEx(hostApiVersion, dllApiVersion, host, plugin);
    if (code == ZARIM_OK && host.rfind("VRed", 0) == 0) {
        std::string renderer = host;
        code = ZARIM_CRITICAL_INTERNAL_ERR;
        emit signalZARIM_MSG_SET_HOSTANDRENDERER(&code, &host, &renderer);
    }
    return code;
}

void CZarimApiInterface::ListeningError(const std::string& text)
{
    if (m_pReceiver)
        m_pReceiver->DumpInfo();
    if (m_pSender)
        m_pSender->DumpInfo();
    emit signalListeningError(text);
}

void CZarimApiInterface::SendReply(uint32_t id, const std::vector<char>& reply)
{
    if (!m_pReceiver ||
        !m_pReceiver->SendResponse(const_cast<char*>(reply.data()),
                                   static_cast<unsigned>(reply.size())))
        ListeningError("Failed to send response back to host for message [" +
                       std::to_string(id) + "]");
}

void CZarimApiInterface::DataReceived(char* pData, unsigned int nDataSize)
{
    const std::unique_ptr<char[]> frame(pData);
    if (m_bShuttingDown)
        return;
    m_bExitRequested = false;
    const std::vector<char> reply = DecodeFrame(frame.get(), nDataSize);
    if (reply.size() >= 8) {
        uint32_t id = 0;
        if (nDataSize >= 17)
            std::memcpy(&id, frame.get() + 13, 4);
        SendReply(id, reply);
    }
    if (m_bExitRequested)
        FinishExit();
}

void CZarimApiInterface::FinishExit()
{
    if (m_pReceiver)
        m_pReceiver->FlagExit();
    if (m_pSender)
        m_pSender->FlagExit();
    m_pollingThread.Stop();
    QCoreApplication::quit();
}
