#pragma once

// Column declarations (the reflection that reads, writes and compares rows) of foods, meals, meal_entries,
// daily_nutrition_summary, water_entries, shopping_list_items.

#include "core/database/row_ops.h"
#include "core/database/nutrition_rows.h"

namespace korvane {

using std::int64_t;
using std::optional;

// ------------------------------------------------------------------ foods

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

// ------------------------------------------------------------------ meals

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

// ------------------------------------------------------------------ meal_entries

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

// ------------------------------------------------------------------ daily_nutrition_summary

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

// ------------------------------------------------------------------ water_entries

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

// ------------------------------------------------------------------ shopping_list_items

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

} // namespace korvane
