import { invoke } from "./invoke";

// One wrapper per backend command that interface code calls through the
// bridge. Each hands back the bridge's promise as it is: it rejects with the
// backend's error text, which callers show or log unchanged.

export interface CopyMediaUploadRequest {
  node_id: string;
  source_path: string;
  file_name: string;
}

export interface CopyMediaUploadResponse {
  absolute_path: string;
}

export interface GenerationMetadata {
  prompt: string;
  model_id: string;
  workflow_snapshot: string;
  media_type: string;
}

export interface SaveGenerationRequest {
  output_url: string;
  metadata: GenerationMetadata;
  /** A folder under Documents; absent means Documents/Vellarion/Outputs. Day folders go below it. */
  output_dir?: string;
}

export interface SaveGenerationResponse {
  generation_id: string;
  file_path: string;
  file_name: string;
}

/** Copies a local file into the uploads folder; resolves with the copy's path. */
export function mediaUploadCopyFromPath(
  req: CopyMediaUploadRequest,
): Promise<CopyMediaUploadResponse> {
  return invoke<CopyMediaUploadResponse>("media_upload_copy_from_path", { req });
}

/** Saves a generated output into the outputs folder. */
export function saveGenerationResult(req: SaveGenerationRequest): Promise<SaveGenerationResponse> {
  return invoke<SaveGenerationResponse>("save_generation_result", { req });
}

/** The loopback media server's port, fixed for the life of the process. */
export function getMediaServerPort(): Promise<number> {
  return invoke<number>("get_media_server_port", {});
}
