import type { Edge, Node } from "@xyflow/react";
import type { ModelRef } from "../models/modelRef";
import type { ModelInputs, OutputType, PortType } from "../models/modelConfig";
import type { GenerationNodeKind } from "../models/nodeKinds";

export type { GenerationNodeKind, PortType };

/** The node types of the canvas; a node's `type` equals its data's `kind`. */
export type WorkflowNodeKind = GenerationNodeKind | "MediaUploadNode";

/** What a node delivers; "media" is no particular type and matches every port. */
export type NodeOutputType = PortType | "media";

/** The media a generator produces, or a media-upload node holds. */
export type MediaType = OutputType;

export type RunState = "idle" | "running" | "success" | "error";

export type Viewport = { x: number; y: number; zoom: number };

/**
 * Keys every node kind has. Each kind's own subsystem adds more, so further
 * keys are allowed and kept as they are.
 */
export type NodeDataBase = {
  title?: string;
  runState?: RunState;
  /** 0 to 1. */
  progress?: number;
  errorMessage?: string | null;
  outputType?: MediaType;
  [key: string]: unknown;
};

/**
 * What a run on the Fal queue needs to be followed again by a later page
 * (after a crash, a reload or a restart): kept in its node's data while it
 * runs, from the moment the queue has accepted the job, and saved with the
 * project. The project and node name whose run it is, so that a copy of the
 * node (a duplicated node or project) is never taken for it.
 */
export type FalJobRecord = {
  projectId: string;
  nodeId: string;
  /** The endpoint the job was submitted to. */
  endpoint: string;
  requestId: string;
  /** The run's prompt, trimmed, as its output is saved with. */
  prompt: string;
  /** When the queue accepted the job (ms since the epoch). */
  submittedAt: number;
};

export type GenerationNodeDataBase = NodeDataBase & {
  model?: ModelRef;
  inputs?: ModelInputs;
  lastSavedPath?: string | null;
  /** The job of the run in flight, once the queue has it; null or absent otherwise. */
  falJob?: FalJobRecord | null;
};

export type ImageNodeData = GenerationNodeDataBase & {
  kind: "ImageNode";
  lastOutputUrl?: string | null;
};

export type VideoNodeData = GenerationNodeDataBase & {
  kind: "VideoNode";
  lastOutputUrl?: string | null;
  sourcePath?: string | null;
};

export type TextNodeData = GenerationNodeDataBase & {
  kind: "TextNode";
  text?: string;
  textInputMode?: boolean;
};

export type AudioNodeData = GenerationNodeDataBase & {
  kind: "AudioNode";
  lastOutputUrl?: string | null;
  /** The voice the last voice-cloning run created. */
  voiceId?: string | null;
  /** The name that voice is saved under in the voice library. */
  voiceName?: string | null;
};

export type MediaUploadNodeData = NodeDataBase & {
  kind: "MediaUploadNode";
  /** Both hold the absolute path of the imported file. */
  replicateUrl?: string | null;
  mediaUrl?: string | null;
};

export type GenerationNodeData = ImageNodeData | VideoNodeData | TextNodeData | AudioNodeData;

export type WorkflowNodeData = GenerationNodeData | MediaUploadNodeData;

/** Node data keys to write over a node's data (a shallow merge). */
export type NodeDataPatch = Partial<Omit<NodeDataBase, "kind">> & Record<string, unknown>;

export type ImageFlowNode = Node<ImageNodeData, "ImageNode">;
export type VideoFlowNode = Node<VideoNodeData, "VideoNode">;
export type TextFlowNode = Node<TextNodeData, "TextNode">;
export type AudioFlowNode = Node<AudioNodeData, "AudioNode">;
export type MediaUploadFlowNode = Node<MediaUploadNodeData, "MediaUploadNode">;

/**
 * A canvas node as the workflow store holds it, the canvas's own fields
 * (selection, measured size) included.
 */
export type WorkflowNode = Node<WorkflowNodeData>;

export type OutputEdgeData = {
  portType?: PortType | null;
  /** True while the edge glows after its source delivered an output. */
  pulse?: boolean;
  [key: string]: unknown;
};

/** Edges leave a node's single output and enter a "port:<key>" handle. */
export type WorkflowEdge = Edge<OutputEdgeData>;

/** A saved workflow. Times are milliseconds since the epoch. */
export type ProjectRecord = {
  id: string;
  name: string;
  createdAt: number;
  lastModified: number;
  nodes: WorkflowNode[];
  edges: WorkflowEdge[];
  viewport: Viewport;
};

export const defaultViewport: Viewport = { x: 0, y: 0, zoom: 1 };

export const untitledWorkflowName = "Untitled Workflow";
