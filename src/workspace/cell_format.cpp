/*
 * Implements copy-on-write for format lists: rows share one counted list until one of them asks to
 * write.
 */
#include "workspace/cell_format.h"

namespace veltrana {

const std::vector<FormatEntry> &FormatList::none()
{
    static const std::vector<FormatEntry> empty;
    return empty;
}

std::vector<FormatEntry> &FormatList::write()
{
    if (!m_shared) {
        m_shared = new Shared;
    } else if (m_shared->holders > 1) {
        Shared *own = new Shared { m_shared->entries };
        // Drops this row's hold on the shared list; the others keep it, and the new list starts
        // with one holder.
        release();
        m_shared = own;
    }
    return m_shared->entries;
}

std::size_t FormatList::sharedBytes() const
{
    if (!m_shared)
        return 0;
    return (sizeof(Shared) + m_shared->entries.capacity() * sizeof(FormatEntry))
            / m_shared->holders;
}

FormatList FormatListCopier::copy(const FormatList &original)
{
    if (original.empty())
        return {};
    auto [place, fresh] = m_copies.try_emplace(original.identity());
    // Only the first row of a shared list copies entries; later ones find that copy by the
    // original's address.
    if (fresh)
        place->second.write() = original.read();
    return place->second;
}

}   // namespace veltrana
