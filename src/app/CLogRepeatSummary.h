#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Keeps a log from growing by repeats: a line (its type prefix and text, without its time) is
// written its first few times; later copies are left out and counted, and a summary line says
// how many were left out each time the copies seen reach 100, 1,000, 10,000 and so on.
// Not thread-safe: the log handler calls it under its lock.
class CLogRepeatSummary
{
public:
    // The lines to write for this message: the line, nothing, or the summary of its left-out
    // copies.
    QStringList Pass(const char* prefix, const QString& text);
    // Summaries of the copies left out since each line's last summary; the counts start again.
    QStringList Remaining();

    static constexpr int sm_nWrittenCopies = 10;
    static constexpr int sm_nFirstSummary = 100;

private:
    struct CEntry
    {
        const char* m_pszPrefix = "";
        qint64 m_nSeen = 0;
        qint64 m_nLeftOut = 0;
        qint64 m_nNextSummary = sm_nFirstSummary;
    };

    static QString Summary(const CEntry& entry, const QString& text);

    // Longer texts are always written: the texts kept stay small.
    static constexpr int sm_nLongestCounted = 512;
    // When this many different lines are counted, their counts are summarised and start again.
    static constexpr int sm_nMostCounted = 4096;

    // Keyed by the prefix and the text.
    QHash<QString, CEntry> m_lines;
};
