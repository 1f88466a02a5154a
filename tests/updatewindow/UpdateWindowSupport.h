#pragma once

#include "UpdateInstallSupport.h"

#include "updatewindow/UpdateModel.h"
#include "updatewindow/UpdateServices.h"
#include "updatewindow/UpdateWindow.h"

// The test mode on; opened pages and requests to quit are counted instead of happening.
class UpdateActionTest : public UpdateInstallTest {
protected:
    void SetUp() override
    {
        UpdateInstallTest::SetUp();
        setEnv({{QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1")}});
    }

    // What the window and its model work with here: the test's installer, and opened pages and
    // requests to quit counted.
    UpdateServices services()
    {
        return {
            m_installer, {}, UpdateTexts(), [this](const QUrl& url) { m_opened << url; }, [this] { ++m_terminations; },
            std::nullopt};
    }

    void TearDown() override
    {
        m_host.reset();
        UpdateInstallTest::TearDown();
    }

    // The update window on screen, made with these services.
    UpdateWindow::Host& host()
    {
        if (!m_host)
            m_host = std::make_unique<UpdateWindow::Host>(services());
        return *m_host;
    }

    std::unique_ptr<UpdateWindow::Host> m_host;
    QList<QUrl> m_opened;
    int m_terminations = 0;
};
