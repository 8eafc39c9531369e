#include "qsettings_store.h"

#include <QSettings>
#include <QString>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

namespace gui {

namespace {

QString keyPath(const std::string& section, const std::string& key)
{
    return QString::fromStdString(section) + '/' + QString::fromStdString(key);
}

} // namespace

/// Puts the values written to one settings file into it on a thread of its
/// own. QSettings replaces the file whole and syncs it to the disk twice
/// (its lock file and the file), tens of milliseconds that no window should
/// wait for. A value stays readable here until the file holds it.
class CQSettingsStore::CFileWriter {
public:
    CFileWriter(std::string organisation, std::string application)
        : organisation_(std::move(organisation)), application_(std::move(application))
    {
    }

    /// Writes what is still waiting, then ends the thread.
    ~CFileWriter()
    {
        thread_.request_stop();
        if (thread_.joinable())
            thread_.join();
    }

    CFileWriter(const CFileWriter&) = delete;
    CFileWriter& operator=(const CFileWriter&) = delete;

    /// The shared writer of the file of organisation and application.
    static std::shared_ptr<CFileWriter> of(const std::string& organisation, const std::string& application)
    {
        static std::mutex registryMutex;
        static std::map<std::pair<std::string, std::string>, std::weak_ptr<CFileWriter>> registry;
        const std::lock_guard lock(registryMutex);
        std::weak_ptr<CFileWriter>& entry = registry[{organisation, application}];
        std::shared_ptr<CFileWriter> writer = entry.lock();
        if (!writer) {
            writer = std::make_shared<CFileWriter>(organisation, application);
            entry = writer;
        }
        return writer;
    }

    std::optional<std::string> waiting(const QString& key) const
    {
        const std::lock_guard lock(mutex_);
        const auto found = waiting_.find(key);
        if (found == waiting_.end())
            return std::nullopt;
        return found->second;
    }

    void write(const QString& key, const std::string& value)
    {
        const std::lock_guard lock(mutex_);
        waiting_[key] = value;
        // The thread starts with the first write: a program that only reads
        // its settings never makes it.
        if (!thread_.joinable())
            thread_ = std::jthread([this](const std::stop_token& stop) { run(stop); });
        changed_.notify_all();
    }

    bool flush()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return waiting_.empty() && !writing_; });
        return !std::exchange(failed_, false);
    }

private:
    void run(const std::stop_token& stop)
    {
        for (;;) {
            std::map<QString, std::string> batch;
            {
                std::unique_lock lock(mutex_);
                // Values still waiting are written before the thread ends.
                if (!changed_.wait(lock, stop, [this] { return !waiting_.empty(); }))
                    return;
                batch = waiting_;
                writing_ = true;
            }
            const bool written = writeFile(batch);
            {
                const std::lock_guard lock(mutex_);
                // A value written again meanwhile waits for the next round.
                for (const auto& [key, value] : batch)
                    if (const auto found = waiting_.find(key); found != waiting_.end() && found->second == value)
                        waiting_.erase(found);
                writing_ = false;
                failed_ = failed_ || !written;
            }
            changed_.notify_all();
        }
    }

    bool writeFile(const std::map<QString, std::string>& batch) const
    {
        QSettings settings(QString::fromStdString(organisation_), QString::fromStdString(application_));
        for (const auto& [key, value] : batch)
            settings.setValue(key, QString::fromStdString(value));
        settings.sync();
        return settings.status() == QSettings::NoError;
    }

    const std::string organisation_;
    const std::string application_;
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    // Written by a store and not yet in the file, by "section/key".
    std::map<QString, std::string> waiting_;
    bool writing_ = false;
    bool failed_ = false;
    std::jthread thread_;
};

CQSettingsStore::CQSettingsStore(std::string organisation, std::string application)
    : organisation_(std::move(organisation)), application_(std::move(application)),
      writer_(CFileWriter::of(organisation_, application_))
{
}

int CQSettingsStore::getProfileInt(const std::string& section, const std::string& key, int defaultValue) const
{
    return profileIntFromText(getProfileString(section, key, {}), defaultValue);
}

bool CQSettingsStore::writeProfileInt(const std::string& section, const std::string& key, int value)
{
    return writeProfileString(section, key, std::to_string(value));
}

std::string CQSettingsStore::getProfileString(const std::string& section, const std::string& key,
                                              const std::string& defaultValue) const
{
    const QString path = keyPath(section, key);
    if (std::optional<std::string> waiting = writer_->waiting(path))
        return *std::move(waiting);
    const QSettings settings(QString::fromStdString(organisation_), QString::fromStdString(application_));
    const QVariant value = settings.value(path);
    if (!value.isValid())
        return defaultValue;
    return value.toString().toStdString();
}

bool CQSettingsStore::writeProfileString(const std::string& section, const std::string& key, const std::string& value)
{
    writer_->write(keyPath(section, key), value);
    return true;
}

bool CQSettingsStore::flush()
{
    return writer_->flush();
}

} // namespace gui
