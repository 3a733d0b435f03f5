#pragma once

// foods, meals, meal_entries, daily_nutrition_summary, water_entries, shopping_list_items.

#include "core/database/row_ops.h"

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

template <> struct TableSchema<Food> {
    using R = Food;
    static constexpr std::string_view sqlName = "foods";
    static constexpr std::string_view rowClass = "Food";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::name, "name"),
        col(&R::brand, "brand"),
        col(&R::barcode, "barcode"),
        col(&R::caloriesPer100g, "calories_per100g"),
        col(&R::proteinPer100g, "protein_per100g"),
        col(&R::carbsPer100g, "carbs_per100g"),
        col(&R::fatPer100g, "fat_per100g"),
        col(&R::fiberPer100g, "fiber_per100g"),
        col(&R::sugarPer100g, "sugar_per100g"),
        col(&R::sodiumPer100g, "sodium_per100g"),
        col(&R::servingUnit, "serving_unit").defaultsTo("g"),
        col(&R::defaultServingSize, "default_serving_size").defaultsTo(100.0),
        col(&R::isCustom, "is_custom").defaultsTo(false),
        col(&R::userId, "user_id"),
        col(&R::createdAt, "created_at").defaultNow(),
    };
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

template <> struct TableSchema<Meal> {
    using R = Meal;
    static constexpr std::string_view sqlName = "meals";
    static constexpr std::string_view rowClass = "Meal";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::userId, "user_id").references("user_profiles", "id"),
        col(&R::date, "date"),
        col(&R::mealType, "meal_type"),
        col(&R::name, "name"),
        col(&R::totalCalories, "total_calories").defaultsTo(0.0),
        col(&R::totalProtein, "total_protein").defaultsTo(0.0),
        col(&R::totalCarbs, "total_carbs").defaultsTo(0.0),
        col(&R::totalFat, "total_fat").defaultsTo(0.0),
        col(&R::createdAt, "created_at").defaultNow(),
    };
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

template <> struct TableSchema<MealEntry> {
    using R = MealEntry;
    static constexpr std::string_view sqlName = "meal_entries";
    static constexpr std::string_view rowClass = "MealEntry";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::mealId, "meal_id").references("meals", "id"),
        col(&R::foodId, "food_id").references("foods", "id"),
        col(&R::servingSize, "serving_size"),
        col(&R::calories, "calories"),
        col(&R::protein, "protein"),
        col(&R::carbs, "carbs"),
        col(&R::fat, "fat"),
        col(&R::notes, "notes"),
        col(&R::createdAt, "created_at").defaultNow(),
    };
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

template <> struct TableSchema<DailyNutritionSummaryData> {
    using R = DailyNutritionSummaryData;
    static constexpr std::string_view sqlName = "daily_nutrition_summary";
    static constexpr std::string_view rowClass = "DailyNutritionSummaryData";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::userId, "user_id").references("user_profiles", "id"),
        col(&R::date, "date"),
        col(&R::totalCalories, "total_calories").defaultsTo(0.0),
        col(&R::totalProtein, "total_protein").defaultsTo(0.0),
        col(&R::totalCarbs, "total_carbs").defaultsTo(0.0),
        col(&R::totalFat, "total_fat").defaultsTo(0.0),
        col(&R::totalFiber, "total_fiber").defaultsTo(0.0),
        col(&R::waterMl, "water_ml").defaultsTo(0.0),
        col(&R::calorieGoal, "calorie_goal"),
        col(&R::proteinGoal, "protein_goal"),
        col(&R::updatedAt, "updated_at").defaultNow(),
    };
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

template <> struct TableSchema<WaterEntry> {
    using R = WaterEntry;
    static constexpr std::string_view sqlName = "water_entries";
    static constexpr std::string_view rowClass = "WaterEntry";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::userId, "user_id").references("user_profiles", "id"),
        col(&R::amountMl, "amount_ml"),
        col(&R::timestamp, "timestamp").defaultNow(),
        col(&R::source, "source").defaultsTo("manual"),
    };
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

template <> struct TableSchema<ShoppingListItem> {
    using R = ShoppingListItem;
    static constexpr std::string_view sqlName = "shopping_list_items";
    static constexpr std::string_view rowClass = "ShoppingListItem";
    static constexpr std::tuple columns{
        col(&R::id, "id"),
        col(&R::userId, "user_id").references("user_profiles", "id"),
        col(&R::name, "name"),
        col(&R::category, "category").defaultsTo("other"),
        col(&R::quantity, "quantity"),
        col(&R::unit, "unit"),
        col(&R::isBought, "is_bought").defaultsTo(false),
        col(&R::notes, "notes").defaultsTo(""),
        col(&R::linkedMealId, "linked_meal_id"),
        col(&R::createdAt, "created_at").defaultNow(),
        col(&R::updatedAt, "updated_at").defaultNow(),
    };
};
using ShoppingListItemsTable = Table<ShoppingListItem>;

} // namespace korvane
