// Helpers shared by the guide classes, the operators and the factory.
#ifndef QV_GD_INTERNAL_H
#define QV_GD_INTERNAL_H

#include <ostream>
#include <string>
#include <vector>

#include "oa12_geometry.h"

namespace gd {
namespace detail {

// Splits at every single blank: two blanks in a row give an empty token.
std::vector<std::string> splitTokens(const std::string &text);

// Token at index i, or the empty token when the formula has fewer.
const std::string &tokenAt(const std::vector<std::string> &tokens, size_t i);

void writeTabs(std::ostream &os, int count);

// The standard output and error as streams that write straight through C
// stdio, as the standard stream objects do: those of <iostream> would be
// built at the start-up of every program that loads the library, for traces
// and dumps that are rarely asked for.
std::ostream &standardOutput();
std::ostream &standardError();

// The trace line with which an evaluation starts.
void traceEntry(const gdShapeGuide &guide, int depth);

// A decimal long at the start of the token (leading white space and a sign
// allowed); false when the token does not begin with one.
bool leadingLong(const std::string &token, long &value);

// The whole token as a decimal long; the empty token reads 0.
bool wholeLong(const std::string &token, long &value);

// Binds the operator arguments to the tokens after the keyword (none without a
// factory) and keeps the whole text as the guide's formula.
void bindArguments(gdShapeGuide &guide, const std::string &text, gdShapeGuide **const slots[], int count);

// The argument lines of serialize: one per bound argument, each evaluated with
// tracing on; written only when the first `required` arguments are bound.
void serializeArguments(const gdShapeGuide &guide, std::ostream &os, int depth, gdShapeGuide *const args[], int count,
                        int required);

}  // namespace detail
}  // namespace gd

#endif
