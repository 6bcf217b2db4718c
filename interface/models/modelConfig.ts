import type { ModelRef } from "./modelRef";

export type OutputType = "image" | "video" | "text" | "audio";

/** What an input takes and an edge carries; "images" is a list of images. */
export type PortType = "text" | "image" | "images" | "video" | "audio";

/** An input of a model; its node handle id is "port:<key>". */
export type ModelPort = {
  key: string;
  label: string;
  /** A model takes a list through an "image" port marked `array`, never an "images" one. */
  type: Exclude<PortType, "images">;
  required?: boolean;
  /** The port takes several inputs and the model receives a list. */
  array?: boolean;
};

export type ParameterType = "enum" | "boolean" | "number" | "text";

/** Sent to the model unchanged, string or number as given. */
export type ParameterOptionValue = string | number;

export type ParameterOption = {
  value: ParameterOptionValue;
  label: string;
};

export type ModelParameter = {
  key: string;
  label: string;
  type: ParameterType;
  options?: ParameterOption[];
  defaultValue?: unknown;
  min?: number;
  max?: number;
  step?: number;
};

/** Input values to merge into a node's inputs; a null value removes that input. */
export type InputPatch = Record<string, unknown>;

/** A node's input values by model input key. */
export type ModelInputs = Record<string, unknown>;

export type SizeOption = {
  value: string;
  label: string;
  group: string;
  patch: InputPatch;
};

export type SizeOptions = {
  label: string;
  options: SizeOption[];
};

export type ModelConfig = {
  id: string;
  label: string;
  description: string;
  model: ModelRef;
  outputType: OutputType;
  promptKey: string;
  ports: ModelPort[];
  parameters: ModelParameter[];
  /** Run instead of the model id when media inputs are connected. */
  editEndpoint?: string;
  /** Video models: run when a video is connected; text models: the video route. */
  videoEndpoint?: string;
  /** Text models: the language-model name sent to the router. */
  routerModel?: string;
  visionEndpoint?: string;
  audioEndpoint?: string;
  /** The input whose "w:h" value shapes the node's preview box. */
  previewAspectRatioKey?: string;
  size?: SizeOptions;
};

/** A catalogue entry as the model menus need it. */
export type ModelPreset = {
  label: string;
  model: ModelRef;
  /** Applied to the node's inputs when the user switches to this model. */
  defaults?: InputPatch;
  size?: SizeOptions;
  previewAspectRatioKey?: string;
};
