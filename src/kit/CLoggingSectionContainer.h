#pragma once

#include <QString>

// Brackets a piece of work in the log: the opening text is logged (debug, in double quotes) on
// construction and the closing text on destruction.
class CLoggingSectionContainer
{
public:
    CLoggingSectionContainer(const char* opening, const char* closing);
    virtual ~CLoggingSectionContainer();
    CLoggingSectionContainer(const CLoggingSectionContainer&) = delete;
    CLoggingSectionContainer& operator=(const CLoggingSectionContainer&) = delete;

private:
    QString m_strOpening;
    QString m_strClosing;
};
