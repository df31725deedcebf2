/*
 * Pass looks each line up in one hash and lets its counts choose between the line, silence and a
 * summary. Remaining flushes the counts still open, and Pass calls it before emptying a full hash.
 */
#include "app/CLogRepeatSummary.h"

QStringList CLogRepeatSummary::Pass(const char* prefix, const QString& text)
{
    const QString line = QString::fromLatin1(prefix) + text;
    if (text.size() > sm_nLongestCounted)
        return {line};
    QStringList written;
    if (m_lines.size() >= sm_nMostCounted && !m_lines.contains(line)) {
        written = Remaining();
        m_lines.clear();
    }
    CEntry& entry = m_lines[line];
    entry.m_pszPrefix = prefix;
    ++entry.m_nSeen;
    if (entry.m_nSeen <= sm_nWrittenCopies) {
        written.append(line);
        return written;
    }
    ++entry.m_nLeftOut;
    // Copies 11 to 100 bring m_nLeftOut to 90, which the 100th reports; copy 1,000 then reports
    // 900.
    if (entry.m_nSeen == entry.m_nNextSummary) {
        written.append(Summary(entry, text));
        entry.m_nLeftOut = 0;
        entry.m_nNextSummary *= 10;
    }
    return written;
}

QStringList CLogRepeatSummary::Remaining()
{
    QStringList written;
    for (auto at = m_lines.begin(); at != m_lines.end(); ++at) {
        if (at->m_nLeftOut > 0)
            written.append(Summary(*at, at.key().mid(int(qstrlen(at->m_pszPrefix)))));
        // The copies seen are kept, so a known line isn't written ten more times.
        at->m_nLeftOut = 0;
    }
    return written;
}

QString CLogRepeatSummary::Summary(const CEntry& entry, const QString& text)
{
    return QString::fromLatin1(entry.m_pszPrefix) +
           QStringLiteral("Repeated %1 more times: %2")
               .arg(QString::number(entry.m_nLeftOut), text);
}
