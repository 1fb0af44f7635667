/*
 * Holds the UTF-8 texts from which the rollback question is put together: the heading comes first,
 * then a numbered line with the caption of each changed section. Readers must decode them with
 * QString::fromUtf8.
 */
#pragma once
// Captions of the catalogue's sections, shared by the category classes and
// the question asked before changes are dropped.
namespace catalogue::rs {
inline constexpr char SectionMaterials[] = "Материалы";
inline constexpr char SectionShapes[] = "Формы";
inline constexpr char SectionProcessings[] = "Виды обработки";
inline constexpr char SectionDocuments[] = "Документы";
inline constexpr char SectionSortaments[] = "Сортаменты";
inline constexpr char SectionSortamentInstances[] = "Экземпляры сортаментов";
inline constexpr char SectionContexts[] = "Контексты";
inline constexpr char SectionPropertyValues[] = "Значения свойств";
inline constexpr char SectionProperties[] = "Свойства";
inline constexpr char SectionCodification[] = "Кодификация";
inline constexpr char SectionCategories[] = "Категории объектов";
inline constexpr char PropertyDefinitions[] = "Определения свойств";
inline constexpr char ChangedSectionsHeading[] = "Были внесены изменения в следующих разделах:";
// The %s is a placeholder that has to be filled before the text is shown, so a new wording must
// keep it; "||" is the line-break mark of these texts.
inline constexpr char VanishedObjectsQuestion[] =
    "Другой пользователь удалил объекты, изменённые здесь:||%s||"
    "Отказаться от изменений этих объектов и сохранить остальные?";
}  // namespace catalogue::rs
