/*
 * Gives the program fake progress windows through a lambda that captures this object, keeping for
 * each a shared record beside a raw pointer, so the record can still be read after the window's
 * owner has destroyed it.
 */
#include "fake_progress_window_factory.h"

namespace testing_support {

CFakeProgressWindowFactory::CFakeProgressWindowFactory()
{
    gui::setProgressWindowFactory([this]() -> std::unique_ptr<gui::IProgressWindow> {
        auto record = std::make_shared<FakeProgressRecord>();
        auto window = std::make_unique<CFakeProgressWindow>(record, m_createSucceeds);
        m_made.push_back({record, window.get()});
        return window;
    });
}

CFakeProgressWindowFactory::~CFakeProgressWindowFactory()
{
    gui::setProgressWindowFactory(nullptr);
}

CFakeProgressWindow* CFakeProgressWindowFactory::window(std::size_t index) const
{
    const Made& made = m_made.at(index);
    // The pointer owns nothing, so the record's flag decides whether it may still be handed out.
    return made.record->deleted ? nullptr : made.window;
}

CFakeProgressWindow* CFakeProgressWindowFactory::latest() const
{
    return m_made.empty() ? nullptr : window(m_made.size() - 1);
}

} // namespace testing_support
