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
// conditions is error 9 ("Ошибка задания условий поиска").
void AnswerSearch(pellund::IBORequest& request, pellund::IBOResponse& response);

}  // namespace automation::handlers
