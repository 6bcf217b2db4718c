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

/** An enum's shown value: the stored value, else the default, as text ("" for neither). */
export function enumShownValue(param: ModelParameter, stored: unknown): string {
  return stored !== undefined ? asText(stored) : asText(param.defaultValue);
}

/** The enum button's text: the matching option's label, else the shown value, else the default, else "—". */
export function enumButtonLabel(param: ModelParameter, shown: string): string {
  const option = param.options?.find((o) => String(o.value) === shown);
  if (option) return option.label;
  if (shown !== "") return shown;
  const fallback = asText(param.defaultValue);
  return fallback !== "" ? fallback : "—";
}

/** The option an enum item stands for: the first whose value, as text, is the item's. */
export function enumOptionFor(
  param: ModelParameter,
  itemValue: string,
): ParameterOption | undefined {
  return param.options?.find((o) => String(o.value) === itemValue);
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
