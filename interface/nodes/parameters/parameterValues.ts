import type { ModelInputs, ModelParameter, ParameterOption } from "../../models/modelConfig";

// What each parameter control shows for a node's stored inputs, and what an
// edit stores. No default is ever written: a parameter without a stored
// value shows its default and stays absent until the user changes it.

/** The stored value of a key; a missing, undefined or null one is none. */
export function storedValue(inputs: ModelInputs | undefined, key: string): unknown {
  if (!inputs || !Object.hasOwn(inputs, key)) return undefined;
  const value = inputs[key];
  return value === null ? undefined : value;
}

function asText(value: unknown): string {
  return value === undefined || value === null ? "" : String(value);
}

/** An enum's shown value: the stored value, else the default (undefined for neither). */
export function enumShownValue(param: ModelParameter, stored: unknown): unknown {
  return stored !== undefined ? stored : param.defaultValue;
}

/**
 * The one option an enum shows as chosen, by its place in the list: the
 * first equal to the shown value, else the first equal to it as text (a
 * stored "8" still marks the option 8); -1 for none. Options such as 4 and
 * "4" are equal as text, so the text alone cannot tell them apart.
 */
export function enumMarkedIndex(param: ModelParameter, shown: unknown): number {
  const options = param.options ?? [];
  const same = options.findIndex((o) => o.value === shown);
  if (same >= 0 || shown === undefined || shown === null) return same;
  return options.findIndex((o) => String(o.value) === String(shown));
}

/** The enum button's text: the marked option's label, else the shown value, else the default, else "—". */
export function enumButtonLabel(param: ModelParameter, shown: unknown): string {
  const option = param.options?.[enumMarkedIndex(param, shown)];
  if (option) return option.label;
  const text = asText(shown);
  if (text !== "") return text;
  const fallback = asText(param.defaultValue);
  return fallback !== "" ? fallback : "—";
}

/** The menu item of an option: its place in the list, so that every item is told apart. */
export function enumItemValue(index: number): string {
  return String(index);
}

/** The option a menu item stands for. */
export function enumOptionFor(
  param: ModelParameter,
  itemValue: string,
): ParameterOption | undefined {
  const options = param.options ?? [];
  const index = options.findIndex((_, i) => enumItemValue(i) === itemValue);
  return index >= 0 ? options[index] : undefined;
}

/** A boolean's shown value: the stored value as true/false, else the default (none: false). */
export function booleanShownValue(param: ModelParameter, stored: unknown): boolean {
  return stored !== undefined ? Boolean(stored) : Boolean(param.defaultValue);
}

/** A number field's value: the stored value as a number, else none. */
export function numberShownValue(stored: unknown): number | undefined {
  if (stored === undefined || stored === "") return undefined;
  const value = typeof stored === "number" ? stored : Number(stored);
  return Number.isFinite(value) ? value : undefined;
}

/** The number an edit of the field stores, or undefined when the edit is ignored. */
export function numberFromEdit(text: string): number | undefined {
  if (text.trim() === "") return undefined;
  const value = Number(text);
  return Number.isFinite(value) ? value : undefined;
}

/** A text field's value: the stored value as text, else empty. */
export function textShownValue(stored: unknown): string {
  return asText(stored);
}

/** A text field's placeholder: the default as text, else the parameter's label. */
export function textPlaceholder(param: ModelParameter): string {
  const fallback = asText(param.defaultValue);
  return fallback !== "" ? fallback : param.label;
}

/** The node's inputs with one key replaced; other keys as they were. */
export function inputsWith(
  inputs: ModelInputs | undefined,
  key: string,
  value: unknown,
): ModelInputs {
  return { ...inputs, [key]: value };
}

/**
 * The inputs after a text edit (a text parameter or a voice id): an emptied
 * field takes its key out, so the model gets no empty text and uses its own
 * default, as it did before the user typed.
 */
export function inputsWithText(
  inputs: ModelInputs | undefined,
  key: string,
  text: string,
): ModelInputs {
  if (text !== "") return inputsWith(inputs, key, text);
  const rest = { ...inputs };
  delete rest[key];
  return rest;
}
