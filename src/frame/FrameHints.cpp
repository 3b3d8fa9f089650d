/*
 * Gives the status line its hint texts: by command id from a fixed table, or one shared text for
 * the window list. The texts are converted to Windows-1251 on first use and kept in local statics,
 * so later calls only look them up. CutToSize trims a text to a size that counts a terminating
 * zero.
 */
#include "frame/FrameHints.h"

#include "files/Cp1251.h"

#include <algorithm>
#include <map>

namespace zorv {

namespace {

struct HintEntry {
    int Id;
    const char* Utf8Text;
};

// Kept here as UTF-8 and stored in Windows-1251 when first used.
constexpr HintEntry FrameHintTable[] = {
    {CM_NEXTWINDOW, "Следующее окно"},
    {CM_PREVWINDOW, "Предыдующее окно"},
    {CM_SYSTEMMENU, "Системное меню"},
    {SC_SIZE, "Изменить размер окна"},
    {SC_MOVE, "Передвинуть окно"},
    {SC_MINIMIZE, "Превратить в пиктограмму"},
    {SC_MAXIMIZE, "Окно в весь экран"},
    {SC_NEXTWINDOW, "Перейти к следующему окну"},
    {SC_CLOSE, "Закрыть окно"},
    {SC_RESTORE, "Восстановить размер окна"},
    {SC_TASKLIST, "Переключиться на другую задачу"},
    {CM_ARRANGEICONS, "Расставить пиктограммы"},
    {CM_TILECHILDREN, "Разместить окна без перекрытий"},
    {CM_CASCADECHILDREN, "Сложить окна в стопочку"},
    {CM_CLOSECHILDREN, "Закрыть все окна"},
    {CM_EXIT, "Закончить работу с программой"},
};

const std::map<int, std::string>& FrameHints() {
    static const std::map<int, std::string> hints = [] {
        std::map<int, std::string> table;
        for (const HintEntry& entry : FrameHintTable)
            table.emplace(entry.Id, Utf8ToCp1251(entry.Utf8Text));
        return table;
    }();
    return hints;
}

} // namespace

std::string FrameCommandHint(int id) {
    const auto found = FrameHints().find(id);
    return found != FrameHints().end() ? found->second : std::string();
}

const std::string& WindowListHint() {
    static const std::string hint = Utf8ToCp1251("Активизировать данное окно");
    return hint;
}

std::string CutToSize(std::string text, int size) {
    // Size 80 leaves 79 characters; size 0 or below gives an empty text, because the max stops a
    // negative number from becoming a huge size_t. One byte is one character in Windows-1251, so
    // the cut splits none.
    text.resize(std::min(text.size(), static_cast<std::size_t>(std::max(size - 1, 0))));
    return text;
}

} // namespace zorv
