#pragma once

// A headless widget application for a bench that needs one only for some of its work: it owns
// the arguments the application keeps.

#include <QApplication>

#include <cstdlib>
#include <string>

class CBenchApplication
{
public:
    explicit CBenchApplication(const char* name) : m_strName(name) {}

private:
    // Headless unless the caller's environment chose a platform; set before the application.
    int m_nPlatformSet = setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string m_strName;
    int m_nArgumentCount = 1;
    char* m_apArguments[2] = {m_strName.data(), nullptr};
    QApplication m_Application{m_nArgumentCount, m_apArguments};
};
