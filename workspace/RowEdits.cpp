// SPDX-License-Identifier: GPL-3.0-or-later
#include "RowEdits.h"

#include "MaterialDocument.h"
#include "RowQuery.h"
#include "ValueText.h"

namespace workspace {

using exchange::MaterialRow;
using exchange::MaterialRows;
using exchange::RowValue;

// Only replace steps are checked here: FROM must be non-empty and, as a regular expression, must
// compile and must not name in TO a group it lacks. A set step is accepted as is, and its value is
// parsed row by row when planned.
std::optional<RowEdit> RowEdit::parse(const EditText &text, std::string &reason)
{
    RowEdit edit;
    edit.m_text = text;
    if (text.structural()) {
        reason = "adding and removing properties is a recipe step, not a row edit";
        return std::nullopt;
    }
    if (text.action == EditText::Action::Replace) {
        if (text.from.empty()) {
            reason = "FROM is empty; nothing to replace";
            return std::nullopt;
        }
        if (text.regex) {
            edit.m_from = QRegularExpression(QString::fromStdString(text.from));
            if (!edit.m_from.isValid()) {
                reason = "\"" + text.from +
                         "\" is no regular expression: " + edit.m_from.errorString().toStdString() +
                         " at character " + std::to_string(edit.m_from.patternErrorOffset());
                return std::nullopt;
            }
            // A reference to a group the expression does not have would silently become
            // empty text.
            const int groups = edit.m_from.captureCount();
            // Steps over each backslash together with the character after it, so an escaped
            // backslash is not read as a group. Only one digit is read: with FROM "(a)(b)", which
            // has 2 groups, TO "\1\3" is refused at \3.
            for (std::size_t at = text.to.find('\\'); at != std::string::npos;
                 at = text.to.find('\\', at + 2)) {
                if (at + 1 < text.to.size() && text.to[at + 1] >= '0' && text.to[at + 1] <= '9' &&
                    text.to[at + 1] - '0' > groups) {
                    reason = "TO names group \\" + std::string(1, text.to[at + 1]) + ", but \"" +
                             text.from + "\" has " + std::to_string(groups);
                    return std::nullopt;
                }
            }
        }
    }
    return edit;
}

// Tells whether anything was replaced, and no value means the matcher gave up. Plain text replaces
// every non-overlapping occurrence from left to right: "aaa" with FROM "aa" and TO "b" gives "ba".
std::optional<bool> RowEdit::replacedText(const std::string &before, std::string &after) const
{
    if (!m_text.regex) {
        after.clear();
        std::size_t start = 0;
        for (std::size_t found = before.find(m_text.from); found != std::string::npos;
             found = before.find(m_text.from, start)) {
            after.append(before, start, found - start);
            after += m_text.to;
            start = found + m_text.from.size();
        }
        after.append(before, start);
        // start moves only past a match, and parse never lets FROM be empty, so a non-zero start
        // means at least one match.
        return start != 0;
    }
    QString text = QString::fromStdString(before);
    // The global iterator ends at a match the matcher gave up on as it ends at the last match,
    // so the search is made once more from where it ended: a half-replaced text is no answer.
    QRegularExpressionMatchIterator each = m_from.globalMatch(text);
    bool any = false;
    qsizetype resume = 0;
    while (each.hasNext()) {
        const QRegularExpressionMatch found = each.next();
        any = true;
        // An empty match ends where it starts, so resume moves one past it: "x*" matching nothing
        // at 0 gives resume 1.
        resume = found.capturedEnd() + (found.capturedLength() == 0 ? 1 : 0);
    }
    // When the last empty match was at the very end, resume lies past the text and there is
    // nothing left to search.
    if (resume <= text.size() && !regexFinds(m_from, text, resume).has_value()) {
        return std::nullopt;
    }
    // No match means no change, and `after` is left untouched.
    if (!any) {
        return false;
    }
    // QString::replace substitutes every match, reading \N in TO as group N.
    text.replace(m_from, QString::fromStdString(m_text.to));
    after = text.toStdString();
    return true;
}

// value is set only when the row would change. True with no value leaves the row alone; false
// fails the step with the reason.
bool RowEdit::plan(const MaterialRows &rows, int row, std::optional<RowValue> &value,
                   std::string &reason) const
{
    value.reset();
    const MaterialRow &shown = rows.rows()[static_cast<std::size_t>(row)];
    std::string wanted;
    if (m_text.action == EditText::Action::Set) {
        // A set step gives its text to every selected row, whatever the row holds.
        wanted = m_text.value;
    } else if (shown.kind == MaterialRow::Kind::String) {
        // The text itself, not its exchange form, so control bytes stay as they are.
        const std::string before =
            exchange::latin1ToUtf8(*static_cast<const std::string *>(shown.member));
        const std::optional<bool> replaced = replacedText(before, wanted);
        if (!replaced) {
            reason = PatternTooComplex;
            return false;
        }
        // A text without FROM is left as it is.
        if (!*replaced) {
            return true;
        }
    } else {
        // A number is not text: only the whole value is replaced.
        const std::string before = rows.valueText(row);
        if (m_text.regex) {
            const QString text = QString::fromStdString(before);
            // Anchored at 0 and then checked for the full length, so FROM "1" matches "1" but not
            // "10" (length 1 of 2).
            const QRegularExpressionMatch whole =
                m_from.match(text, 0, QRegularExpression::NormalMatch,
                             QRegularExpression::AnchorAtOffsetMatchOption);
            // An invalid match result is taken as the matcher giving up.
            if (!whole.isValid()) {
                reason = PatternTooComplex;
                return false;
            }
            if (!whole.hasMatch() || whole.capturedLength() != text.size()) {
                return true;
            }
            std::string after;
            // Only an empty answer is refused here, since the anchored match already covered the
            // whole text.
            if (!replacedText(before, after)) {
                reason = PatternTooComplex;
                return false;
            }
            wanted = after;
        } else if (before == m_text.from) {
            wanted = m_text.to;
        } else {
            return true;
        }
    }
    RowValue parsed;
    // The wanted text is parsed as the row's own kind, so a TO that is not a number fails on a
    // number row, and the reason names the text.
    if (!rows.parseValue(row, wanted, parsed, reason)) {
        reason = "\"" + wanted + "\": " + reason;
        return false;
    }
    // A value equal to the stored one is no change: setting 1 where 1 is stored plans nothing.
    if (rows.differs(row, parsed)) {
        value = parsed;
    }
    return true;
}

void storeRowValue(MaterialDocument &document, const MaterialRow &row, const RowValue &value,
                   const QString &named)
{
    using Kind = MaterialRow::Kind;
    // The undo label is `named` when given, and otherwise the row's label.
    const QString label = named.isEmpty() ? QString::fromLatin1(row.label) : named;
    switch (row.kind) {
    // The member is cast to the storage type of the row's kind, and the parsed number is narrowed
    // to that width by static_cast.
    case Kind::Char:
        document.changeValue(*static_cast<std::uint8_t *>(row.member),
                             static_cast<std::uint8_t>(value.unsignedValue), label);
        break;
    case Kind::U16:
        document.changeValue(*static_cast<std::uint16_t *>(row.member),
                             static_cast<std::uint16_t>(value.unsignedValue), label);
        break;
    case Kind::U32:
    case Kind::Enum:
        document.changeValue(*static_cast<std::uint32_t *>(row.member),
                             static_cast<std::uint32_t>(value.unsignedValue), label);
        break;
    case Kind::Int:
        document.changeValue(*static_cast<std::int32_t *>(row.member), value.intValue, label);
        break;
    case Kind::Float:
        document.changeValue(*static_cast<float *>(row.member), value.floatValue, label);
        break;
    case Kind::Bool:
        document.changeValue(*static_cast<bool *>(row.member), value.boolValue, label);
        break;
    case Kind::String:
        document.changeString(*static_cast<std::string *>(row.member), value.bytes, label);
        break;
    case Kind::Guid:
        document.changeGuid(static_cast<std::uint8_t *>(row.member), value.guid, label);
        break;
    // Group and DateTime rows store nothing.
    case Kind::Group:
    case Kind::DateTime:
        break;
    }
}

bool applyEdit(MaterialDocument &document, const MaterialRows &rows, const RowQuery &query,
               const RowEdit &edit, const QString &stepName, std::vector<RowChange> &changes,
               std::string &error)
{
    // Every row is planned before any is stored, so one that cannot take its value changes
    // nothing.
    std::vector<std::pair<int, RowValue>> planned;
    // Any text left in error after the match counts as failure, so error must be empty on entry.
    const std::vector<int> selected = query.match(rows, document.file(), error);
    if (!error.empty()) {
        return false;
    }
    for (const int row : selected) {
        std::optional<RowValue> value;
        std::string reason;
        // The first row that cannot take its value fails the step, with the row's path in front of
        // the reason.
        if (!edit.plan(rows, row, value, reason)) {
            error = rows.path(row) + ": " + reason;
            return false;
        }
        if (value) {
            planned.emplace_back(row, *value);
        }
    }
    // When no row needs changing, no undo step is made.
    if (planned.empty()) {
        return true;
    }
    document.beginMacro(stepName);
    for (const auto &[row, value] : planned) {
        RowChange change;
        change.row = row;
        change.path = rows.path(row);
        // Before and after are read around the store, so the record shows what the row really
        // holds.
        change.before = rows.valueText(row);
        storeRowValue(document, rows.rows()[static_cast<std::size_t>(row)], value);
        change.after = rows.valueText(row);
        changes.push_back(std::move(change));
    }
    document.endMacro();
    return true;
}

} // namespace workspace
