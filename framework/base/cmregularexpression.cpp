#include "framework/base/cmregularexpression.h"

#include "framework/files/farchive.h"
#include "framework/files/fstream.h"

#include <cstring>
#include <vector>

CM_IMPLEMENT_CLASS(CmRegularExpression, CmObject)

namespace {

// Two stars in a row, the first not escaped, make the pattern plain text.
bool isPlainText(const char* p)
{
    for (size_t i = 0; p[i]; i++)
        if (p[i] == '*' && p[i + 1] == '*' && (i == 0 || p[i - 1] != '\\'))
            return true;
    return false;
}

} // namespace

bool CmRegularExpression::match(const char* text) const
{
    if (!text)
        text = "";
    if (isPlainText(pattern.text()))
        return pattern.compare(text, caseSensitive ? 0 : 2) == 0;
    return matchWildcards(text);
}

// Whether the text from position t matches the pattern from position k,
// worked out for every (t, k) from the ends backwards, so each pair is
// decided once. Star: when the text is used up it matches only as the last
// pattern character; otherwise the rest of the pattern may start at any
// position from t to the end of the text.
bool CmRegularExpression::matchWildcards(const char* text) const
{
    const char* p = pattern.text();
    const size_t m = strlen(p);
    const size_t n = strlen(text);
    auto same = [this](char a, char b) {
        return caseSensitive ? a == b : FTypes::toLowerChar(a) == FTypes::toLowerChar(b);
    };

    // Rows for text positions t + 1 (next) and t (row): matches[k], and
    // fromHere[k] = the rest after a star at k matches from some position >= t.
    std::vector<char> nextMatches(m + 2, 0), rowMatches(m + 2, 0);
    std::vector<char> nextFromHere(m + 1, 0), rowFromHere(m + 1, 0);

    for (size_t t = n + 1; t-- > 0;) {
        const bool atEnd = t == n;
        rowMatches[m] = atEnd;
        rowMatches[m + 1] = 0;
        for (size_t k = m; k-- > 0;) {
            bool result;
            switch (p[k]) {
            case '?':
                result = rowMatches[k + 1] || (!atEnd && nextMatches[k + 1]);
                break;
            case '*':
                rowFromHere[k] = rowMatches[k + 1] || (!atEnd && nextFromHere[k]);
                result = atEnd ? k + 1 == m : rowFromHere[k];
                break;
            case '\\':
                // A trailing backslash stands for the end of the pattern.
                if (k + 1 == m)
                    result = atEnd;
                else
                    result = !atEnd && same(p[k + 1], text[t]) && nextMatches[k + 2];
                break;
            default:
                result = !atEnd && same(p[k], text[t]) && nextMatches[k + 1];
                break;
            }
            rowMatches[k] = result;
        }
        std::swap(nextMatches, rowMatches);
        std::swap(nextFromHere, rowFromHere);
    }
    return nextMatches[0];
}

bool CmRegularExpression::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !pattern.readFromArchive(archive))
        return false;
    return stream->readBool(caseSensitive);
}

bool CmRegularExpression::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    return stream && pattern.writeToArchive(archive) && stream->writeBool(caseSensitive);
}
