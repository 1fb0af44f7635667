#pragma once
// The request "search": a conditional search of the catalogue for a client,
// built with the search tools the search dialog uses.
namespace pellund {
class IBORequest;
class IBOResponse;
}  // namespace pellund

namespace automation::handlers {

// Registers "search".
void RegisterSearchHandlers();

// Answers one result object per object found; every fault in the kinds or
// conditions is error 9 ("Ошибка задания условий поиска"), a value that does
// not do (not a number, not finite, out of range, an overlong text) naming
// its condition and attribute; a database failure is error 11 with its cause.
void AnswerSearch(pellund::IBORequest& request, pellund::IBOResponse& response);

}  // namespace automation::handlers
