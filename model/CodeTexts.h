#pragma once
// Helpers of the model's display texts and hidden parameters that other
// layers call too.
#include <QString>

class TArticle;
class TArticleAbleObject;
class TNameAbleObject;

namespace model {

// The codifier's caption for an action and a topic (0 material, 1 profile,
// 2 typo-size); empty for a pair it has none for.
QString GetTopicText(int action, int topic);

// The full classification code of a named object: empty without a
// codification group, else the first group's full code followed by the codes
// of the object's template items in item order.
QString GetCodificationCodeText(TNameAbleObject* object);

// The object's hidden-attributes note (theme "Attributes.Hidden", status 1),
// made on first use; a new note is marked as no change of the user's.
TArticle* GetHiddenAttributesArticle(TArticleAbleObject* object);

}  // namespace model
