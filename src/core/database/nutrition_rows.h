#pragma once

// Row classes, companions and table names of foods, meals, meal_entries, daily_nutrition_summary, water_entries,
// shopping_list_items.

#include "core/database/table.h"

#include <cstdint>
#include <optional>

namespace korvane {

using std::int64_t;
using std::optional;

// ------------------------------------------------------------------ foods
struct Food {
    QString id;
    QString name;
    optional<QString> brand;
    optional<QString> barcode;
    double caloriesPer100g;
    double proteinPer100g;
    double carbsPer100g;
    double fatPer100g;
    optional<double> fiberPer100g;
    optional<double> sugarPer100g;
    optional<double> sodiumPer100g;
    QString servingUnit;
    double defaultServingSize;
    bool isCustom;
    optional<QString> userId; // owner of a custom food; not a reference
    DateTime createdAt;
};

using FoodsTable = Table<Food>;

// ------------------------------------------------------------------ meals
struct Meal {
    QString id;
    QString userId;
    DateTime date;
    QString mealType;
    optional<QString> name;
    double totalCalories;
    double totalProtein;
    double totalCarbs;
    double totalFat;
    DateTime createdAt;
};

using MealsTable = Table<Meal>;

// ------------------------------------------------------------------ meal_entries
struct MealEntry {
    QString id;
    QString mealId;
    QString foodId;
    double servingSize;
    double calories;
    double protein;
    double carbs;
    double fat;
    optional<QString> notes;
    DateTime createdAt;
};

using MealEntriesTable = Table<MealEntry>;

// ------------------------------------------------------------------ daily_nutrition_summary
struct DailyNutritionSummaryData {
    QString id;
    QString userId;
    DateTime date;
    double totalCalories;
    double totalProtein;
    double totalCarbs;
    double totalFat;
    double totalFiber;
    double waterMl;
    optional<int64_t> calorieGoal;
    optional<int64_t> proteinGoal;
    DateTime updatedAt;
};

using DailyNutritionSummaryTable = Table<DailyNutritionSummaryData>;

// ------------------------------------------------------------------ water_entries
struct WaterEntry {
    QString id;
    QString userId;
    int64_t amountMl;
    DateTime timestamp;
    QString source;
};

using WaterEntriesTable = Table<WaterEntry>;

// ------------------------------------------------------------------ shopping_list_items
struct ShoppingListItem {
    QString id;
    QString userId;
    QString name;
    QString category;
    optional<double> quantity;
    optional<QString> unit;
    bool isBought;
    QString notes;
    optional<QString> linkedMealId; // a meals id; not a reference
    DateTime createdAt;
    DateTime updatedAt;
};

using ShoppingListItemsTable = Table<ShoppingListItem>;

} // namespace korvane
