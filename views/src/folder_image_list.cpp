#include "folder_image_list.h"

#include <QFile>
#include <QString>

#include <memory>
#include <stdexcept>

// The icons are compiled into this static library; their registration must
// be asked for, or the linker would drop it as unreferenced. The macro
// declares a function of the global namespace, so it stays out of any.
static void registerIconResources()
{
    Q_INIT_RESOURCE(folder_icons);
}

namespace {

std::unique_ptr<CFolderImageList>& instance()
{
    static std::unique_ptr<CFolderImageList> theInstance;
    return theInstance;
}

QString iconPath(int id)
{
    return QStringLiteral(":/folder-icons/%1.png").arg(id);
}

} // namespace

CFolderImageList* CFolderImageList::getInstance()
{
    if (!instance())
        instance().reset(new CFolderImageList());
    return instance().get();
}

void CFolderImageList::deleteInstance()
{
    instance().reset();
}

CFolderImageList::CFolderImageList()
{
    registerIconResources();
    for (int id = 300; id <= 339; ++id)
        loadIcon(id);
    for (int id = 366; id <= 400; ++id)
        loadIcon(id);
}

void CFolderImageList::loadIcon(int id)
{
    const QString path = iconPath(id);
    if (!QFile::exists(path)) {
        m_iconMap[id] = -1;
        return;
    }
    const QIcon icon(path);
    m_iconMap[id] = static_cast<int>(m_normalList.size());
    m_normalList.push_back(icon);
    m_selectedList.push_back(icon);
}

std::pair<int, int> CFolderImageList::getImages(int closedIconId, int openIconId) const
{
    return {lookUpIconId(closedIconId), lookUpIconId(openIconId)};
}

int CFolderImageList::lookUpIconId(int id) const
{
    const auto found = m_iconMap.find(id);
    if (found == m_iconMap.end())
        throw std::logic_error("CFolderImageList::lookUpIconId -- Resource ID not found");
    return found->second;
}

QIcon CFolderImageList::getIcon(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_normalList.size()))
        return {};
    return m_normalList[static_cast<std::size_t>(index)];
}
