#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace veltrana::testing {

// Points the per-user data folder somewhere else for as long as it lives.
class DataHome
{
public:
    explicit DataHome(const QString &folder)
        : m_saved(qgetenv("XDG_DATA_HOME")),
          m_wasSet(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", folder.toLocal8Bit());
    }
    ~DataHome()
    {
        if (m_wasSet)
            qputenv("XDG_DATA_HOME", m_saved);
        else
            qunsetenv("XDG_DATA_HOME");
    }

private:
    QByteArray m_saved;
    bool m_wasSet;
};

}   // namespace veltrana::testing
